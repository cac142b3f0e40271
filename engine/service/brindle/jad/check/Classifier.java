package brindle.jad.check;

import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

// Tells, for each error a compiler found in a source, whether it is the engine's own or
// environmental: a type the class path does not hold (a dependency the user's folder lacks,
// another package of a jar not extracted beside it) is not the engine's fault, and neither is
// what follows from it. An error is environmental only where the original class file shows the
// missing type was there in the original too:
//  - a type or package that cannot be found, when what the source writes stands, by the
//    source's own package and imports, for a type the class files name and nothing holds;
//  - a type a class file read by the compiler names and nothing holds;
//  - a field or method not found, or not applicable, on a type whose supertypes are not all
//    there (or on a missing type), when the class files reach a member of that name on such
//    a type;
//  - `super`, an @Override, a conversion or an abstract method in a class whose supertypes
//    are not all there;
//  - an error about a type or call the compiler left unresolved (a caught exception a call it
//    could not resolve may have thrown), when an error that can have left it so is
//    environmental;
//  - a lambda's target type on a line whose other errors are environmental.
// A name the class files never name (one the engine made up, an inner class it spelled
// wrongly) is always the engine's own.
final class Classifier {
    private final Unit unit;
    private final SourceHeader header;
    private Set<String> namedMissing;        // binary names the class's own files name, missing
    private Set<String> namedMissingRead;    // and those the class files the compiler read name
    private final Map<Set<String>, Set<String>> canonicals = new IdentityHashMap<>();  // of the sets above
    private final Map<String, List<String>> binaryNames = new HashMap<>();
    private final Map<String, Boolean> incomplete = new HashMap<>();
    private final Map<String, ClassFacts> treeFacts = new HashMap<>();

    Classifier(Unit unit) {
        this.unit = unit;
        this.header = SourceHeader.of(unit.source);
    }

    List<Verdict.Problem> classify(List<Finding> findings) {
        final boolean[] environmental = new boolean[findings.size()];
        boolean anyEnvironmental = false;
        for (int i = 0; i < findings.size(); i++) {
            final Finding f = findings.get(i);
            if (f.kind() == Finding.Kind.TARGET || f.kind() == Finding.Kind.DEPENDENT) continue;
            environmental[i] = environmental(f);
            anyEnvironmental |= environmental[i];
        }
        // An unresolved type or call comes from an error reported where it is named: one that
        // leads to it may be environmental, and where none is, it is the engine's. (Where an own
        // error is reported too the verdict is the same either way.)
        for (int i = 0; i < findings.size(); i++) {
            if (findings.get(i).kind() == Finding.Kind.DEPENDENT) environmental[i] = anyEnvironmental;
        }
        // A lambda's target type fails with the type it is given on its line.
        for (int i = 0; i < findings.size(); i++) {
            final Finding f = findings.get(i);
            if (f.kind() != Finding.Kind.TARGET) continue;
            for (int j = 0; j < findings.size() && !environmental[i]; j++) {
                environmental[i] = environmental[j] && findings.get(j).line() == f.line();
            }
        }
        final List<Verdict.Problem> problems = new ArrayList<>(findings.size());
        for (int i = 0; i < findings.size(); i++) {
            final Finding f = findings.get(i);
            problems.add(new Verdict.Problem(environmental[i], f.line(), f.column(), f.code(), f.message(), f.start(),
                                             f.end(), f.arguments()));
        }
        return problems;
    }

    private boolean environmental(Finding f) {
        switch (f.kind()) {
            case TYPE:
                if (f.name() == null) return false;
                if (f.name().indexOf('<') < 0) return standsForMissing(f.name(), namedMissing(), false);
                // A parameterized type (as ecj shows one it cannot resolve where it is used):
                // unresolved for a type in it.
                for (String part : f.name().split("[<>,\\[\\]\\s?&]+")) {
                    if (!part.isEmpty() && !part.equals("extends") && !part.equals("super")
                        && standsForMissing(part, namedMissing(), false)) return true;
                }
                return false;
            case PACKAGE:
                // A whole package imported stands for the missing types in it; a member imported
                // statically for its type; a package named in a qualified name only for the very
                // type that name goes on to.
                if (f.name() == null) return false;
                if (importedStatically(f.name()))
                    return standsForMissing(f.name().substring(0, f.name().lastIndexOf('.')), namedMissing(), false);
                return standsForMissing(f.name(), namedMissing(), importedOnDemand(f.name()));
            case INDIRECT:
                return f.name() != null && (standsForMissing(f.name(), namedMissing(), false)
                                            || standsForMissing(f.name(), namedMissingRead(), false));
            case MEMBER:
                return f.name() != null && (memberOfIncomplete(f.name(), f.owner())
                                            // A type's name taken for a variable (a qualifier).
                                            || (f.owner() == null || ownClass(f.owner()))
                                               && f.name().indexOf('.') < 0
                                               && standsForMissing(f.name(), namedMissing(), false));
            case SUPER:
            case HIERARCHY:
            case CONVERSION:
                return f.owner() != null && incompleteType(f.owner());
            case OVERRIDE:
                if (f.owner() != null) return incompleteType(f.owner());
                // An anonymous class: made from a type the source names.
                return f.name() != null
                       && (standsForMissing(f.name(), namedMissing(), false) || incompleteWritten(f.name()));
            default:
                return false;
        }
    }

    // The missing types the class's own class files name.
    private Set<String> namedMissing() {
        if (namedMissing == null) {
            namedMissing = new HashSet<>();
            for (ClassFacts facts : unit.ownFacts.values()) {
                addMissing(facts.types, namedMissing);
                for (ClassFacts.Member m : facts.members) addMissing(Set.of(m.owner()), namedMissing);
            }
        }
        return namedMissing;
    }

    // The missing types the class files the compiler read from the tree name.
    private Set<String> namedMissingRead() {
        if (namedMissingRead == null) {
            namedMissingRead = new HashSet<>();
            for (String name : unit.opened()) {
                final ClassFacts facts = treeFacts(name);
                if (facts != null) addMissing(facts.types, namedMissingRead);
            }
        }
        return namedMissingRead;
    }

    private void addMissing(Set<String> names, Set<String> into) {
        for (String name : names) {
            if (!name.startsWith("[") && !into.contains(name) && unit.missing(name)) into.add(name);
        }
    }

    private static String canonical(String binaryName) {
        return binaryName.replace('/', '.').replace('$', '.');
    }

    private boolean importedStatically(String name) {
        for (SourceHeader.Import i : header.imports) {
            if (i.isStatic() && !i.onDemand() && i.name().equals(name) && name.indexOf('.') > 0) return true;
        }
        return false;
    }

    private boolean importedOnDemand(String name) {
        for (SourceHeader.Import i : header.imports) {
            if (i.onDemand() && i.name().equals(name)) return true;
        }
        return false;
    }

    // Whether a name as the source (or a compiler's message) writes it stands for one of the
    // missing types, or with `within`, for a package or type one of them is in.
    private boolean standsForMissing(String written, Set<String> missing, boolean within) {
        if (missing.isEmpty()) return false;
        final Set<String> names = canonicals.computeIfAbsent(missing, m -> {
            final Set<String> c = new HashSet<>();
            for (String name : m) c.add(canonical(name));
            return c;
        });
        for (String meant : meanings(written)) {
            if (names.contains(meant)) return true;
            if (!within) continue;
            for (String c : names) {
                if (c.startsWith(meant + '.')) return true;
            }
        }
        return false;
    }

    // The qualified names a name written in the source can stand for: itself, and with its
    // first part read as a simple name by the source's package and imports.
    private Set<String> meanings(String written) {
        final String name = withoutTypeArguments(written).replace('/', '.').replace('$', '.');
        final Set<String> meanings = new LinkedHashSet<>();
        meanings.add(name);
        final int dot = name.indexOf('.');
        final String first = dot < 0 ? name : name.substring(0, dot);
        final String rest = dot < 0 ? "" : name.substring(dot);
        for (String outer : simpleMeanings(first)) meanings.add(outer + rest);
        return meanings;
    }

    private Set<String> simpleMeanings(String simple) {
        final Set<String> meanings = new LinkedHashSet<>();
        for (SourceHeader.Import i : header.imports) {
            if (!i.onDemand() && (i.name().endsWith('.' + simple) || i.name().equals(simple))) meanings.add(i.name());
        }
        final String pkg = header.packageName;
        meanings.add(pkg.isEmpty() ? simple : pkg + '.' + simple);
        for (SourceHeader.Import i : header.imports) {
            if (i.onDemand()) meanings.add(i.name() + '.' + simple);
        }
        // A member type of an own class, or one inherited from a missing supertype: the class
        // files name it as Outer$Simple.
        for (String name : namedMissing()) {
            final int dollar = name.lastIndexOf('$');
            if (dollar > 0 && name.substring(dollar + 1).equals(simple) && unit.missing(name.substring(0, dollar)))
                meanings.add(canonical(name));
        }
        return meanings;
    }

    private static String withoutTypeArguments(String name) {
        final StringBuilder s = new StringBuilder(name.length());
        int depth = 0;
        for (int i = 0; i < name.length(); i++) {
            final char c = name.charAt(i);
            if (c == '<') ++depth;
            else if (c == '>') --depth;
            else if (depth == 0 && !Character.isWhitespace(c)) s.append(c);
        }
        String plain = s.toString();
        while (plain.endsWith("[]")) plain = plain.substring(0, plain.length() - 2);
        if (plain.endsWith("...")) plain = plain.substring(0, plain.length() - 3);
        return plain;
    }

    // A member named `member` that the class files reach on a missing type, or on a type whose
    // supertypes are not all there and whose own class file does not declare it (it must be
    // inherited). Looked up on another type than the class's own (`owner`), that type must be
    // such a type, and the class files must reach it there. Looked up in one of the class's own
    // (an unqualified name), on that class or one it is nested in: their inherited members are
    // in reach there.
    private boolean memberOfIncomplete(String member, String owner) {
        final boolean inOwn = owner == null || ownClass(owner);
        final Set<String> lookedIn = new HashSet<>();
        if (owner == null) {
            lookedIn.addAll(unit.own);
        } else {
            for (String binary : binaryNames(owner)) {
                // A nested class reaches what its outer classes inherit.
                for (String c = binary; ; c = c.substring(0, c.lastIndexOf('$'))) {
                    lookedIn.add(c);
                    if (!inOwn || c.lastIndexOf('$') <= c.lastIndexOf('/')) break;
                }
            }
        }
        boolean incompleteThere = false;
        for (String c : lookedIn) incompleteThere |= incomplete(c);
        if (!inOwn && !incompleteThere) return false;
        for (ClassFacts facts : unit.ownFacts.values()) {
            for (ClassFacts.Member m : facts.members) {
                if (!m.name().equals(member) || m.owner().startsWith("[")) continue;
                // A member of a missing type: imported from it statically, inherited from it, a
                // constant of a missing enum in a case label.
                if (unit.missing(m.owner())) return true;
                // Object's methods, which class files may reach on Object itself: a class whose
                // superclass is missing does not reach Object either.
                if (m.owner().equals("java/lang/Object")) {
                    if (inOwn && incompleteThere) return true;
                    continue;
                }
                if (!lookedIn.contains(m.owner())) continue;
                if (incomplete(m.owner()) && !declares(m.owner(), member)) return true;
            }
        }
        return false;
    }

    private boolean declares(String binary, String member) {
        final ClassFacts facts = unit.own.contains(binary) ? unit.ownFacts.get(binary) : treeFacts(binary);
        return facts != null && facts.declared.contains(member);
    }

    private boolean ownClass(String name) {
        for (String binary : binaryNames(name)) {
            if (unit.own.contains(binary)) return true;
        }
        return false;
    }

    // Whether a type named as a compiler names it (p.Outer.Inner, or p/Outer$Inner) has a
    // supertype, at any depth, that is missing.
    private boolean incompleteType(String name) {
        for (String binary : binaryNames(name)) {
            if (incomplete(binary)) return true;
        }
        return false;
    }

    private boolean incompleteWritten(String written) {
        for (String meant : meanings(written)) {
            if (incompleteType(meant)) return true;
        }
        return false;
    }

    // The binary names a dotted name can be, among those that exist.
    private List<String> binaryNames(String name) {
        return binaryNames.computeIfAbsent(name, this::findBinaryNames);
    }

    private List<String> findBinaryNames(String name) {
        final String plain = withoutTypeArguments(name);
        final List<String> found = new ArrayList<>(1);
        if (plain.indexOf('/') >= 0) {
            found.add(plain.replace('.', '$'));
            return found;
        }
        final String[] parts = plain.split("\\.");
        // Every split into package and nested names, the longest package first.
        for (int top = parts.length - 1; top >= 0; top--) {
            final StringBuilder b = new StringBuilder();
            for (int i = 0; i < parts.length; i++) {
                if (i > 0) b.append(i <= top ? '/' : '$');
                b.append(parts[i]);
            }
            final String binary = b.toString();
            if (unit.own.contains(binary) || unit.tree.hasClass(binary) || Jdk.hasClass(binary)) found.add(binary);
        }
        return found;
    }

    private boolean incomplete(String binary) {
        final Boolean known = incomplete.get(binary);
        if (known != null) return known;
        incomplete.put(binary, false);  // a cycle adds nothing
        boolean result = false;
        if (!Jdk.hasClass(binary) || unit.own.contains(binary)) {
            final ClassFacts facts = unit.own.contains(binary) ? unit.ownFacts.get(binary) : treeFacts(binary);
            if (facts != null) {
                final List<String> supers = new ArrayList<>(facts.interfaces);
                if (facts.superName != null) supers.add(facts.superName);
                for (String s : supers) {
                    if (unit.missing(s) || incomplete(s)) {
                        result = true;
                        break;
                    }
                }
            }
        }
        incomplete.put(binary, result);
        return result;
    }

    // A tree class's facts, read for the classification alone (its supertypes); null when it is
    // not there or cannot be read.
    private ClassFacts treeFacts(String binary) {
        if (treeFacts.containsKey(binary)) return treeFacts.get(binary);
        ClassFacts facts = null;
        if (unit.tree.hasClass(binary)) {
            try {
                facts = ClassFacts.read(unit.readForFacts(binary));
            } catch (IOException | ClassFacts.FormatException e) {
                facts = null;
            }
        }
        treeFacts.put(binary, facts);
        return facts;
    }
}
