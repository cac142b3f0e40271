package brindle.jad.check;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// Decompilers lose what a type argument or a cast in the original source said: javac writes no
// cast where one changes only a type argument (a List<? extends E> returned as a List<E>), and
// none where the erasure already fits, so a decompiled expression often has a type its place
// does not take. This puts the cast back: for each "type mismatch" the compile check found
// (ecj's, which names the type found and the type wanted), the expression becomes
// `((Wanted) expression)`, or, where Java would not take that cast, `((Wanted) (Object)
// expression)`. The value is the one the class file moved there, so the cast changes nothing it
// does; the source is kept only where it then compiles.
public final class CastRepair {
    // ecj's problem id for "Type mismatch: cannot convert from X to Y" (IProblem.TypeMismatch).
    static final String TYPE_MISMATCH = "16777233";

    private CastRepair() {}

    // The source with a cast put in for each type mismatch of `verdict` (a check of `source`),
    // through Object where `viaObject`; null where it has none to repair.
    public static String repaired(String source, Verdict verdict, boolean viaObject) {
        final List<Verdict.Problem> mismatches = new ArrayList<>();
        for (Verdict.Problem p : verdict.problems) {
            if (!p.environmental() && TYPE_MISMATCH.equals(p.code()) && p.arguments().size() == 2 && p.start() >= 0
                && p.end() > p.start() && p.end() <= source.length() && writable(p.arguments().get(1)) != null)
                mismatches.add(p);
        }
        if (mismatches.isEmpty()) return null;
        // From the end, so that what comes before keeps its place; a span inside one already
        // repaired is left as it is.
        mismatches.sort(Comparator.comparingInt(Verdict.Problem::start).reversed());
        final SourceHeader header = SourceHeader.of(source);
        final StringBuilder out = new StringBuilder(source);
        int before = Integer.MAX_VALUE;
        for (Verdict.Problem p : mismatches) {
            if (p.end() > before) continue;
            final String type = shortened(writable(p.arguments().get(1)), header);
            out.insert(p.end(), ")");
            out.insert(p.start(), "((" + type + ") " + (viaObject ? "(Object) " : ""));
            before = p.start();
        }
        return out.toString();
    }

    // The type as a source may write it: ecj's readable name, with its type arguments where
    // they name no captured wildcard (that only a compiler can name), else its erasure; null for
    // what no cast can name.
    static String writable(String type) {
        if (type.isEmpty() || type.equals("null") || type.contains("$")) return null;
        final String named = type.contains("capture#") ? erasure(type) : type;
        for (int i = 0; i < named.length(); i++) {
            final char c = named.charAt(i);
            if (!Character.isJavaIdentifierPart(c) && ".<>[], ?&".indexOf(c) < 0) return null;
        }
        return named;
    }

    private static final Pattern QUALIFIED =
            Pattern.compile("\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*(\\.\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*)+");

    // The type with each qualified name written as the source would write it: by its simple
    // name where the source imports it, or it is in the source's package or java.lang (a name
    // nested in such a type keeps its outer one: Map.Entry).
    static String shortened(String type, SourceHeader header) {
        final Matcher m = QUALIFIED.matcher(type);
        final StringBuilder out = new StringBuilder();
        int at = 0;
        while (m.find()) {
            out.append(type, at, m.start()).append(shortName(m.group(), header));
            at = m.end();
        }
        return out.append(type.substring(at)).toString();
    }

    private static String shortName(String qualified, SourceHeader header) {
        final String[] parts = qualified.split("\\.");
        for (int i = 1; i < parts.length; i++) {
            final String prefix = String.join(".", java.util.Arrays.copyOfRange(parts, 0, i + 1));
            final String pkg = String.join(".", java.util.Arrays.copyOfRange(parts, 0, i));
            final boolean imported = header.imports.stream()
                    .anyMatch(im -> !im.isStatic() && !im.onDemand() && im.name().equals(prefix));
            final boolean nearby = pkg.equals(header.packageName) || pkg.equals("java.lang");
            if ((imported || nearby) && Character.isUpperCase(parts[i].charAt(0)))
                return String.join(".", java.util.Arrays.copyOfRange(parts, i, parts.length));
        }
        return qualified;
    }

    // The type without its type arguments: java.util.List<capture#1-of ?>[] gives java.util.List[].
    private static String erasure(String type) {
        final StringBuilder out = new StringBuilder();
        int depth = 0;
        for (int i = 0; i < type.length(); i++) {
            final char c = type.charAt(i);
            if (c == '<') depth++;
            else if (c == '>') depth--;
            else if (depth == 0) out.append(c);
        }
        return out.toString();
    }
}
