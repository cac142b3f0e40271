package brindle.jad.check;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import org.eclipse.jdt.core.compiler.CategorizedProblem;
import org.eclipse.jdt.core.compiler.CharOperation;
import org.eclipse.jdt.core.compiler.IProblem;
import org.eclipse.jdt.internal.compiler.ASTVisitor;
import org.eclipse.jdt.internal.compiler.Compiler;
import org.eclipse.jdt.internal.compiler.DefaultErrorHandlingPolicies;
import org.eclipse.jdt.internal.compiler.ast.AbstractMethodDeclaration;
import org.eclipse.jdt.internal.compiler.ast.AbstractVariableDeclaration;
import org.eclipse.jdt.internal.compiler.ast.AllocationExpression;
import org.eclipse.jdt.internal.compiler.ast.Argument;
import org.eclipse.jdt.internal.compiler.ast.CompilationUnitDeclaration;
import org.eclipse.jdt.internal.compiler.ast.ConstructorDeclaration;
import org.eclipse.jdt.internal.compiler.ast.FieldDeclaration;
import org.eclipse.jdt.internal.compiler.ast.MessageSend;
import org.eclipse.jdt.internal.compiler.ast.Expression;
import org.eclipse.jdt.internal.compiler.ast.MethodDeclaration;
import org.eclipse.jdt.internal.compiler.ast.NullLiteral;
import org.eclipse.jdt.internal.compiler.ast.QualifiedAllocationExpression;
import org.eclipse.jdt.internal.compiler.ast.TryStatement;
import org.eclipse.jdt.internal.compiler.ast.TypeDeclaration;
import org.eclipse.jdt.internal.compiler.batch.CompilationUnit;
import org.eclipse.jdt.internal.compiler.classfmt.ClassFileReader;
import org.eclipse.jdt.internal.compiler.classfmt.ClassFormatException;
import org.eclipse.jdt.internal.compiler.env.INameEnvironment;
import org.eclipse.jdt.internal.compiler.env.NameEnvironmentAnswer;
import org.eclipse.jdt.internal.compiler.impl.CompilerOptions;
import org.eclipse.jdt.internal.compiler.lookup.BlockScope;
import org.eclipse.jdt.internal.compiler.lookup.ClassScope;
import org.eclipse.jdt.internal.compiler.lookup.CompilationUnitScope;
import org.eclipse.jdt.internal.compiler.problem.AbortCompilation;
import org.eclipse.jdt.internal.compiler.problem.DefaultProblem;
import org.eclipse.jdt.internal.compiler.problem.DefaultProblemFactory;

// The Eclipse compiler (ecj, carried by the service), where the service runs on a Java
// runtime without javac. It is driven below its javax.tools face: that gives its problems'
// own ids and arguments, lets it stop after flow analysis (no code generated), and lets the
// JDK's parsed class files be kept from one check to the next, which javac cannot do.
final class EcjBackend implements Backend {
    // The JDK's class files kept parsed, at most this many bytes of them; past it they start
    // afresh. A batch's checks use a few thousand JDK classes at most.
    static final long KEPT_BYTES = 16L << 20;
    // Names looked for there and not found are kept too, up to this many of all names.
    static final int KEPT_NAMES = 65_536;

    private final DefaultProblemFactory problems = new DefaultProblemFactory(Locale.ROOT);
    // Parsed class files, not ecj's answers: an answer takes the module of the compile it is given
    // to, and with it the whole compile.
    private final Map<String, ClassFileReader> jdk = new HashMap<>();
    private final Map<Integer, CompilerOptions> options = new HashMap<>();
    private long keptBytes;

    static boolean available() {
        try {
            Class.forName("org.eclipse.jdt.internal.compiler.Compiler", false, EcjBackend.class.getClassLoader());
            return true;
        } catch (ClassNotFoundException | LinkageError e) {
            return false;
        }
    }

    @Override
    public String name() {
        return "ecj";
    }

    @Override
    public int lowest() {
        return (int) (CompilerOptions.getFirstSupportedJdkLevel() >>> 16) - 44;
    }

    @Override
    public int newest() {
        return Integer.parseInt(CompilerOptions.getLatestVersion());
    }

    private CompilerOptions options(int level) {
        return options.computeIfAbsent(level, l -> {
            final String version = l == 8 ? CompilerOptions.VERSION_1_8 : Integer.toString(l);
            final Map<String, String> map = new LinkedHashMap<>(new CompilerOptions().getMap());
            // Errors only: what does not compile, as javac sees it.
            map.replaceAll((key, value) -> CompilerOptions.WARNING.equals(value) || CompilerOptions.INFO.equals(value)
                                           ? CompilerOptions.IGNORE : value);
            map.put(CompilerOptions.OPTION_Source, version);
            map.put(CompilerOptions.OPTION_Compliance, version);
            map.put(CompilerOptions.OPTION_TargetPlatform, version);
            map.put(CompilerOptions.OPTION_Process_Annotations, CompilerOptions.DISABLED);
            map.put(CompilerOptions.OPTION_DocCommentSupport, CompilerOptions.DISABLED);
            map.put(CompilerOptions.OPTION_ReportForbiddenReference, CompilerOptions.IGNORE);
            map.put(CompilerOptions.OPTION_ReportDiscouragedReference, CompilerOptions.IGNORE);
            final CompilerOptions o = new CompilerOptions(map);
            o.performMethodsFullRecovery = false;
            o.performStatementsRecovery = false;
            return o;
        });
    }

    @Override
    public List<Finding> compile(Unit unit) {
        final Environment environment = new Environment(unit);
        final Compiler compiler = new Compiler(environment, DefaultErrorHandlingPolicies.proceedWithAllProblems(),
                                               options(unit.sourceLevel), result -> {}, problems);
        final CompilationUnit source =
            new CompilationUnit(unit.source.toCharArray(), unit.className + ".java", "UTF-8");
        // Resolved first, analysed after: ecj leaves out of flow analysis every method (and
        // for an import, the whole source) in which it reported an error, so that a missing
        // type would hide an unreachable statement or an unhandled exception. Before the
        // analysis the marks stay only on what holds an error where flow analysis would meet
        // it (a method's body, a class's fields), which it cannot follow.
        final CompilationUnitDeclaration declaration = compiler.resolve(source, true, false, false);
        unit.checkpoint();
        final List<Finding> findings = new ArrayList<>();
        if (declaration == null || declaration.compilationResult == null) return findings;
        final CategorizedProblem[] resolved = declaration.compilationResult.getErrors();
        final List<Runnable> restore = new ArrayList<>();
        if (resolved != null && resolved.length > 0) reopen(declaration, resolved, restore);
        if (declaration.scope != null) {
            try {
                declaration.analyseCode();
            } catch (AbortCompilation e) {
                throw e;
            } catch (RuntimeException e) {
                // Flow analysis of what did not resolve: what it found so far stands.
            } finally {
                for (Runnable r : restore) r.run();
            }
        }
        unit.checkpoint();
        final CategorizedProblem[] errors = declaration.compilationResult.getErrors();
        if (errors == null) return findings;
        for (CategorizedProblem p : errors) {
            final Finding f = finding(p, unit.source);
            findings.add(p.getID() == IProblem.UnreachableCatch && unresolvedCallInTry(declaration, p.getSourceStart())
                         ? f.as(Finding.Kind.DEPENDENT, null, null) : f);
        }
        return findings;
    }

    // Leaves the marks that keep flow analysis out only on the methods with an error in their
    // body. A field whose initial value holds an error is given null for it during the analysis
    // (still assigned, and nothing there it cannot follow).
    private static void reopen(CompilationUnitDeclaration declaration, CategorizedProblem[] errors,
                               List<Runnable> restore) {
        final int[] at = new int[errors.length];
        for (int i = 0; i < errors.length; i++) at[i] = errors[i].getSourceStart();
        java.util.Arrays.sort(at);
        declaration.ignoreFurtherInvestigation = false;
        declaration.traverse(new ASTVisitor() {
            private boolean errorIn(int start, int end) {
                int i = java.util.Arrays.binarySearch(at, start);
                if (i < 0) i = -i - 1;
                return i < at.length && at[i] <= end;
            }

            private void type(TypeDeclaration type) {
                type.ignoreFurtherInvestigation = false;
                if (type.fields == null) return;
                for (FieldDeclaration field : type.fields) {
                    final Expression value = field.initialization;
                    if (value == null || !errorIn(field.declarationSourceStart, field.declarationSourceEnd)) continue;
                    if (field.getKind() != AbstractVariableDeclaration.FIELD) {
                        // An initializer block or enum constant with an error: the class is left out.
                        type.ignoreFurtherInvestigation = true;
                        continue;
                    }
                    field.initialization = new NullLiteral(value.sourceStart, value.sourceEnd);
                    restore.add(() -> field.initialization = value);
                }
            }

            private void method(AbstractMethodDeclaration method) {
                method.ignoreFurtherInvestigation = errorIn(method.bodyStart, method.bodyEnd);
            }

            @Override
            public boolean visit(TypeDeclaration type, CompilationUnitScope scope) {
                type(type);
                return true;
            }

            @Override
            public boolean visit(TypeDeclaration type, ClassScope scope) {
                type(type);
                return true;
            }

            @Override
            public boolean visit(TypeDeclaration type, BlockScope scope) {
                type(type);
                return true;
            }

            @Override
            public boolean visit(MethodDeclaration m, ClassScope scope) {
                method(m);
                return true;
            }

            @Override
            public boolean visit(ConstructorDeclaration c, ClassScope scope) {
                method(c);
                return true;
            }
        }, declaration.scope, false);
    }

    // Whether the try block whose catch clause is at `at` makes a call or creates an object
    // that ecj could not resolve: the exception caught may come from there.
    private static boolean unresolvedCallInTry(CompilationUnitDeclaration declaration, int at) {
        final boolean[] found = {false};
        declaration.traverse(new ASTVisitor() {
            @Override
            public boolean visit(TryStatement node, BlockScope scope) {
                if (node.catchArguments != null) {
                    for (Argument a : node.catchArguments) {
                        if (a.declarationSourceStart <= at && at <= a.declarationSourceEnd)
                            node.tryBlock.traverse(calls, scope);
                    }
                }
                return true;
            }

            private final ASTVisitor calls = new ASTVisitor() {
                @Override
                public boolean visit(MessageSend call, BlockScope scope) {
                    found[0] |= call.binding == null || !call.binding.isValidBinding();
                    return true;
                }

                @Override
                public boolean visit(AllocationExpression creation, BlockScope scope) {
                    found[0] |= creation.binding == null || !creation.binding.isValidBinding();
                    return true;
                }

                @Override
                public boolean visit(QualifiedAllocationExpression creation, BlockScope scope) {
                    found[0] |= creation.binding == null || !creation.binding.isValidBinding();
                    return true;
                }
            };
        }, declaration.scope, false);
        return found[0];
    }

    private static Finding finding(CategorizedProblem p, String source) {
        final String[] args = p.getArguments() == null ? new String[0] : p.getArguments();
        final long column = p instanceof DefaultProblem d ? d.getSourceColumnNumber() : 0;
        final Finding f = Finding.other(p.getSourceLineNumber(), column, Integer.toString(p.getID()), p.getMessage(),
                                        p.getSourceStart(), p.getSourceEnd() < 0 ? -1 : p.getSourceEnd() + 1,
                                        List.of(args));
        final String first = args.length > 0 ? args[0] : null;
        final String last = args.length > 0 ? args[args.length - 1] : null;
        switch (p.getID()) {
            case IProblem.UndefinedType: {
                // ecj names the first part of a qualified type it cannot resolve (Outer of
                // Outer.Inner) where the source writes it; the type meant is the whole name.
                final int start = p.getSourceStart();
                final int end = p.getSourceEnd() + 1;
                final boolean there = first != null && start >= 0 && end <= source.length()
                                      && source.substring(start, end).equals(first);
                return f.as(Finding.Kind.TYPE, there ? first + qualifiedAfter(source, start, end) : first, null);
            }
            case IProblem.InvalidTypeForStaticImport:
                return f.as(Finding.Kind.TYPE, first, null);
            case IProblem.ImportNotFound: {
                // ecj names (and marks) the part of the import it cannot find (a.b of a.b.c.D,
                // where a exists); the source goes on with the rest.
                final int start = p.getSourceStart();
                final int end = p.getSourceEnd() + 1;
                final String written = dotted(source, start, end);
                final String name = written != null ? written + qualifiedAfter(source, start, end) : first;
                return f.as(Finding.Kind.PACKAGE, name, null);
            }
            case IProblem.IsClassPathCorrect, IProblem.IsClassPathCorrectWithReferencingType:
                return f.as(Finding.Kind.INDIRECT, first, null);
            case IProblem.MissingTypeInMethod, IProblem.MissingTypeInConstructor, IProblem.MissingTypeInLambda:
                return f.as(Finding.Kind.INDIRECT, last, null);
            case IProblem.UndefinedName, IProblem.UnresolvedVariable:
                return f.as(Finding.Kind.MEMBER, first, null);
            case IProblem.UndefinedField:
                return f.as(Finding.Kind.MEMBER, first, args.length > 1 ? args[1] : null);
            case IProblem.UndefinedMethod, IProblem.ParameterMismatch:
                return f.as(Finding.Kind.MEMBER, args.length > 1 ? args[1] : null, first);
            case IProblem.MethodMustOverride, IProblem.MethodMustOverrideOrImplement: {
                // "The method m() of type T must override ...": an anonymous T is "new X(){}".
                if (last != null && last.startsWith("new ") && last.endsWith("(){}"))
                    return f.as(Finding.Kind.OVERRIDE, last.substring(4, last.length() - 4), null);
                return f.as(Finding.Kind.OVERRIDE, null, last);
            }
            case IProblem.TypeMismatch:
                return f.as(Finding.Kind.CONVERSION, null, first);
            case IProblem.HierarchyHasProblems, IProblem.AbstractMethodMustBeImplemented:
                return f.as(Finding.Kind.HIERARCHY, null, first);
            case IProblem.TargetTypeNotAFunctionalInterface:
                return f.as(Finding.Kind.TARGET, null, null);
            default:
                return f;
        }
    }

    private static final java.util.regex.Pattern DOTTED = java.util.regex.Pattern.compile(
        "\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*"
        + "(\\.\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*)*");

    // The dotted name the source holds from `start` to `end` (without a ".*"), or null.
    static String dotted(String source, int start, int end) {
        if (start < 0 || end <= start || end > source.length()) return null;
        String text = source.substring(start, end).replaceAll("\\s", "");
        if (text.endsWith(".*")) text = text.substring(0, text.length() - 2);
        return DOTTED.matcher(text).matches() ? text : null;
    }

    // The ".Name.Name" of a type's name that follows its first part, ending before `end` in the
    // source, or "": the names after it up to a method's (one followed by an argument list, but
    // in `new A.B(...)` the type's own), or a keyword (A.class, A.this).
    static String qualifiedAfter(String source, int start, int end) {
        int before = start;
        while (before > 0 && Character.isWhitespace(source.charAt(before - 1))) --before;
        final boolean created = before >= 3 && source.startsWith("new", before - 3)
                                && (before == 3 || !Character.isJavaIdentifierPart(source.charAt(before - 4)));
        final StringBuilder more = new StringBuilder();
        int at = end;
        for (;;) {
            int i = at;
            while (i < source.length() && Character.isWhitespace(source.charAt(i))) ++i;
            if (i >= source.length() || source.charAt(i) != '.') break;
            ++i;
            while (i < source.length() && Character.isWhitespace(source.charAt(i))) ++i;
            final int name = i;
            while (i < source.length() && Character.isJavaIdentifierPart(source.charAt(i))) ++i;
            if (i == name || !Character.isJavaIdentifierStart(source.charAt(name))) break;
            if (List.of("class", "this", "super", "new").contains(source.substring(name, i))) break;
            int next = i;
            while (next < source.length() && Character.isWhitespace(source.charAt(next))) ++next;
            if (!created && next < source.length() && source.charAt(next) == '(') break;
            more.append('.').append(source, name, i);
            at = i;
        }
        return more.toString();
    }

    // What ecj finds by name: the JDK's classes first (kept parsed between checks), then the
    // package tree's, never the checked class's own.
    private final class Environment implements INameEnvironment {
        private final Unit unit;

        Environment(Unit unit) {
            this.unit = unit;
        }

        @Override
        public NameEnvironmentAnswer findType(char[][] compoundName) {
            return find(new String(CharOperation.concatWith(compoundName, '/')));
        }

        @Override
        public NameEnvironmentAnswer findType(char[] typeName, char[][] packageName) {
            final String pkg = new String(CharOperation.concatWith(packageName, '/'));
            return find(pkg.isEmpty() ? new String(typeName) : pkg + '/' + new String(typeName));
        }

        private NameEnvironmentAnswer find(String binaryName) {
            checkpoint();
            final NameEnvironmentAnswer fromJdk = fromJdk(binaryName);
            if (fromJdk != null) return fromJdk;
            if (!unit.hasClass(binaryName)) return null;
            try {
                final byte[] bytes = unit.read(binaryName);
                final ClassFileReader reader = new ClassFileReader(bytes, (binaryName + ".class").toCharArray(), true);
                return new NameEnvironmentAnswer(reader, null);
            } catch (IOException | ClassFormatException e) {
                return null;  // as ecj's own class path does with a class file it cannot read
            }
        }

        private NameEnvironmentAnswer fromJdk(String binaryName) {
            final ClassFileReader kept;
            if (jdk.containsKey(binaryName)) {
                kept = jdk.get(binaryName);
            } else {
                kept = readJdk(binaryName);
                if (jdk.size() > KEPT_NAMES) {
                    jdk.clear();
                    keptBytes = 0;
                }
                jdk.put(binaryName, kept);
            }
            return kept == null ? null : new NameEnvironmentAnswer(kept, null);
        }

        private ClassFileReader readJdk(String binaryName) {
            final Path file = Jdk.file(binaryName);
            if (file != null) {
                try {
                    final byte[] bytes = Files.readAllBytes(file);
                    if (keptBytes + bytes.length > KEPT_BYTES) {
                        jdk.clear();
                        keptBytes = 0;
                    }
                    keptBytes += bytes.length;
                    return new ClassFileReader(bytes, (binaryName + ".class").toCharArray(), true);
                } catch (IOException | ClassFormatException e) {
                    return null;
                }
            }
            return null;
        }

        @Override
        public boolean isPackage(char[][] parentPackageName, char[] packageName) {
            checkpoint();
            final String parent =
                parentPackageName == null ? "" : new String(CharOperation.concatWith(parentPackageName, '/'));
            final String pkg = parent.isEmpty() ? new String(packageName) : parent + '/' + new String(packageName);
            return Jdk.hasPackageOrParent(pkg) || unit.hasPackage(pkg);
        }

        // A given-up check ends ecj silently: the cancellation passes through its own handling.
        private void checkpoint() {
            try {
                unit.checkpoint();
            } catch (Unit.Cancelled e) {
                throw new AbortCompilation(true, e);
            }
        }

        @Override
        public void cleanup() {
            // What is kept lives on in the backend.
        }
    }
}
