package brindle.jad.check;

import com.sun.source.tree.CatchTree;
import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.LambdaExpressionTree;
import com.sun.source.tree.MemberReferenceTree;
import com.sun.source.tree.MethodTree;
import com.sun.source.tree.ThrowTree;
import com.sun.source.tree.Tree;
import com.sun.source.tree.MethodInvocationTree;
import com.sun.source.tree.NewClassTree;
import com.sun.source.tree.TryTree;
import com.sun.source.util.JavacTask;
import com.sun.source.util.SourcePositions;
import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
import com.sun.source.util.TreePath;
import com.sun.source.util.TreePathScanner;
import com.sun.source.util.Trees;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.lang.model.SourceVersion;
import javax.lang.model.element.Element;
import javax.lang.model.element.TypeElement;
import javax.lang.model.type.TypeKind;
import javax.lang.model.type.TypeMirror;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.StandardLocation;
import javax.tools.ToolProvider;

// javac, the JDK's own compiler (javax.tools), where the service runs on a JDK. Its standard
// file manager, with its view of the JDK's run-time image, is made once and kept; the package
// tree is a file manager over it that lists and reads only what javac asks for. javac stops
// after flow analysis (JavacTask.analyze): no class file is generated.
final class JavacBackend implements Backend {
    private final JavaCompiler javac;
    private final StandardJavaFileManager standard;

    JavacBackend() {
        javac = ToolProvider.getSystemJavaCompiler();
        if (javac == null) throw new IllegalStateException("this Java runtime has no javac");
        standard = javac.getStandardFileManager(null, Locale.ROOT, StandardCharsets.UTF_8);
    }

    @Override
    public String name() {
        return "javac";
    }

    @Override
    public int lowest() {
        return 8;
    }

    @Override
    public int newest() {
        return SourceVersion.latestSupported().ordinal();
    }

    @Override
    public List<Finding> compile(Unit unit) throws IOException {
        final DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
        final String level = Integer.toString(unit.sourceLevel);
        // The running JDK's classes at the class file's language level (-source, not
        // --release: the release's own API costs a second file manager and reads of its
        // packed API for every check, twice the time). Flow analysis runs even after errors
        // (javac's command line skips it then): a missing type must not hide an unreachable
        // statement or an unreported exception.
        final List<String> options = List.of("-proc:none", "-implicit:none", "-source", level, "-target", level,
                                             "-nowarn", "-Xlint:none", "-Xmaxerrs", "100000", "-encoding", "UTF-8",
                                             "-XDshould-stop.ifError=FLOW");
        final JavaFileObject source = new Source(unit);
        final JavacTask task = (JavacTask) javac.getTask(null, new TreeFileManager(standard, unit), diagnostics,
                                                         options, null, List.of(source));
        task.addTaskListener(new TaskListener() {
            @Override
            public void started(TaskEvent e) {
                unit.checkpoint();
            }

            @Override
            public void finished(TaskEvent e) {
                unit.checkpoint();
            }
        });
        final Iterable<? extends CompilationUnitTree> trees = task.parse();
        task.analyze();
        unit.checkpoint();
        final CompilationUnitTree tree = trees.iterator().hasNext() ? trees.iterator().next() : null;
        final List<Finding> findings = new ArrayList<>();
        for (Diagnostic<? extends JavaFileObject> d : diagnostics.getDiagnostics()) {
            if (d.getKind() == Diagnostic.Kind.ERROR) findings.add(finding(d, unit, task, tree));
        }
        return findings;
    }

    private static final Pattern SYMBOL = Pattern.compile("\\n\\s*symbol:\\s+(\\S+) ([^\\s(]+)");
    private static final Pattern LOCATION = Pattern.compile(
        "\\n\\s*location:\\s+(?:(?:class|interface|enum|record|@interface) (\\S+)|variable \\S+ of type (\\S+)"
        + "|package (\\S+))");
    private static final Pattern NOT_EXIST = Pattern.compile("^package (\\S+) does not exist");
    private static final Pattern CANNOT_ACCESS = Pattern.compile("^cannot access (\\S+)");
    private static final Pattern CANNOT_APPLY = Pattern.compile(
        "^(?:method|constructor) (\\S+) in (?:class|interface|enum|record) (\\S+) cannot be applied");
    private static final Pattern NO_OVERLOAD =
        Pattern.compile("^no suitable (?:method|constructor) found for ([^\\s(]+)");
    private static final Pattern CONVERTED = Pattern.compile("(\\S+) cannot be converted to ");
    private static final Pattern NOT_ABSTRACT = Pattern.compile("^(\\S+) is not abstract and does not override");
    private static final Pattern STATIC_IMPORT =
        Pattern.compile("import\\s+static\\s+([\\w$.\\s]+)\\.\\s*[\\w$*]+\\s*;");

    private static Finding finding(Diagnostic<? extends JavaFileObject> d, Unit unit, JavacTask task,
                                   CompilationUnitTree tree) {
        final String code = d.getCode() == null ? "" : d.getCode();
        final String message = d.getMessage(Locale.ROOT);
        final Finding f = Finding.other(d.getLineNumber(), d.getColumnNumber(), code, message,
                                        (int) d.getStartPosition(), (int) d.getEndPosition(), List.of());
        // javac's name for a type it could not resolve: the error follows from another.
        if (message.contains("<any>")) return f.as(Finding.Kind.DEPENDENT, null, null);
        Matcher m;
        switch (code) {
            case "compiler.err.cant.resolve", "compiler.err.cant.resolve.args",
                 "compiler.err.cant.resolve.args.params", "compiler.err.cant.resolve.location",
                 "compiler.err.cant.resolve.location.args", "compiler.err.cant.resolve.location.args.params" -> {
                m = SYMBOL.matcher(message);
                if (!m.find()) return f;
                final String kind = m.group(1);
                final String name = m.group(2);
                final Matcher l = LOCATION.matcher(message);
                final boolean located = l.find();
                final String owner = !located ? null : l.group(1) != null ? l.group(1) : l.group(2);
                final String pkg = located ? l.group(3) : null;
                switch (kind) {
                    case "class", "interface", "enum", "record", "@interface" -> {
                        return f.as(Finding.Kind.TYPE, pkg != null ? pkg + '.' + name : name, null);
                    }
                    case "variable", "method" -> {
                        if (name.equals("super") || name.equals("this")) return f.as(Finding.Kind.SUPER, null, owner);
                        return f.as(Finding.Kind.MEMBER, name, owner);
                    }
                    default -> {
                        return f;
                    }
                }
            }
            case "compiler.err.doesnt.exist" -> {
                // The qualified name the source writes there (the package and the type it goes on
                // to, or a package imported whole), else the package the message names.
                final String written = written(d, unit.source);
                if (written != null) return f.as(Finding.Kind.PACKAGE, written, null);
                m = NOT_EXIST.matcher(message);
                return m.find() ? f.as(Finding.Kind.PACKAGE, m.group(1), null) : f;
            }
            case "compiler.err.cant.access" -> {
                m = CANNOT_ACCESS.matcher(message);
                return m.find() ? f.as(Finding.Kind.INDIRECT, m.group(1), null) : f;
            }
            case "compiler.err.cant.apply.symbol", "compiler.err.cant.apply.symbols" -> {
                m = CANNOT_APPLY.matcher(message);
                if (m.find()) return f.as(Finding.Kind.MEMBER, m.group(1), m.group(2));
                m = NO_OVERLOAD.matcher(message);
                return m.find() ? f.as(Finding.Kind.MEMBER, m.group(1), null) : f;
            }
            case "compiler.err.prob.found.req" -> {
                m = CONVERTED.matcher(message);
                return m.find() ? f.as(Finding.Kind.CONVERSION, null, m.group(1)) : f;
            }
            case "compiler.err.does.not.override.abstract" -> {
                m = NOT_ABSTRACT.matcher(message);
                return m.find() ? f.as(Finding.Kind.HIERARCHY, null, enclosingClass(d, task, tree)) : f;
            }
            case "compiler.err.non-static.cant.be.ref" -> {
                // `super` of a class whose superclass is missing is taken for a variable.
                if (message.startsWith("non-static variable super ")
                    || message.startsWith("non-static variable this "))
                    return f.as(Finding.Kind.SUPER, null, enclosingClass(d, task, tree));
                return f;
            }
            case "compiler.err.unreported.exception.need.to.catch.or.throw",
                 "compiler.err.unreported.exception.default.constructor",
                 "compiler.err.unreported.exception.implicit.close" -> {
                return throwsUnresolved(d, task, tree) ? f.as(Finding.Kind.DEPENDENT, null, null) : f;
            }
            case "compiler.err.except.never.thrown.in.try" -> {
                return unresolvedCallInTry(d, task, tree) ? f.as(Finding.Kind.DEPENDENT, null, null) : f;
            }
            case "compiler.err.method.does.not.override.superclass" -> {
                return f.as(Finding.Kind.OVERRIDE, null, enclosingClass(d, task, tree));
            }
            case "compiler.err.static.imp.only.classes.and.interfaces" -> {
                // The type the import names is the one missing.
                final long start = d.getStartPosition();
                final long end = d.getEndPosition();
                if (start < 0 || end < start || end > unit.source.length()) return f;
                m = STATIC_IMPORT.matcher(unit.source.substring((int) start, (int) end));
                return m.find() ? f.as(Finding.Kind.TYPE, m.group(1).replaceAll("\\s", ""), null) : f;
            }
            default -> {
                return f;
            }
        }
    }

    // Whether the try block whose catch clause holds the error makes a call or creates an
    // object that javac could not resolve (its type is an error).
    private static boolean unresolvedCallInTry(Diagnostic<? extends JavaFileObject> d, JavacTask task,
                                               CompilationUnitTree tree) {
        if (tree == null || d.getStartPosition() < 0) return false;
        final Trees trees = Trees.instance(task);
        final SourcePositions positions = trees.getSourcePositions();
        final long at = d.getStartPosition();
        final boolean[] found = {false};
        new TreePathScanner<Void, Boolean>() {
            @Override
            public Void visitTry(TryTree node, Boolean inBlock) {
                // javac reports the error at the start of the catch clause.
                for (CatchTree c : node.getCatches()) {
                    if (positions.getStartPosition(tree, c) == at) return scan(node.getBlock(), true);
                }
                return super.visitTry(node, inBlock);
            }

            @Override
            public Void visitMethodInvocation(MethodInvocationTree node, Boolean inBlock) {
                if (Boolean.TRUE.equals(inBlock)) found[0] |= unresolved(getCurrentPath());
                return super.visitMethodInvocation(node, inBlock);
            }

            @Override
            public Void visitNewClass(NewClassTree node, Boolean inBlock) {
                if (Boolean.TRUE.equals(inBlock)) found[0] |= unresolved(getCurrentPath());
                return super.visitNewClass(node, inBlock);
            }

            private boolean unresolved(TreePath path) {
                return JavacBackend.unresolved(trees, path);
            }
        }.scan(tree, false);
        return found[0];
    }

    private static final Pattern QUALIFIED = Pattern.compile(
        "\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*"
        + "(?:\\s*\\.\\s*\\p{javaJavaIdentifierStart}\\p{javaJavaIdentifierPart}*)*");

    // The dotted name the error's source range holds, or null when it holds anything else.
    private static String written(Diagnostic<? extends JavaFileObject> d, String source) {
        final long start = d.getStartPosition();
        final long end = d.getEndPosition();
        if (start < 0 || end <= start || end > source.length()) return null;
        final String text = source.substring((int) start, (int) end);
        return QUALIFIED.matcher(text).matches() ? text.replaceAll("\\s", "") : null;
    }

    // Whether an unreported exception comes from something javac could not resolve: thrown by
    // an expression of an unresolved type, or inside a lambda or method reference whose target
    // type is unresolved (its body is then taken as if it were not one).
    private static boolean throwsUnresolved(Diagnostic<? extends JavaFileObject> d, JavacTask task,
                                            CompilationUnitTree tree) {
        if (tree == null || d.getStartPosition() < 0) return false;
        final Trees trees = Trees.instance(task);
        final SourcePositions positions = trees.getSourcePositions();
        final long at = d.getStartPosition();
        final TreePath[] deepest = {null};
        new TreePathScanner<Void, Void>() {
            @Override
            public Void scan(Tree node, Void v) {
                if (node == null) return null;
                final long start = positions.getStartPosition(tree, node);
                final long end = positions.getEndPosition(tree, node);
                if (start > at || (end >= 0 && end <= at)) return null;
                final TreePath parent = getCurrentPath() == null ? new TreePath(tree) : getCurrentPath();
                final TreePath path = new TreePath(parent, node);
                if (node != tree) deepest[0] = path;
                return super.scan(node, v);
            }
        }.scan(tree, null);
        for (TreePath p = deepest[0]; p != null; p = p.getParentPath()) {
            final Tree t = p.getLeaf();
            final boolean here = positions.getStartPosition(tree, t) == at;
            // A lambda javac could give no target type has its recovery type, of no kind.
            if ((t instanceof LambdaExpressionTree || t instanceof MemberReferenceTree)
                && (unresolved(trees, p) || trees.getTypeMirror(p).getKind() == TypeKind.NONE)) return true;
            if (here && t instanceof ThrowTree th && unresolved(trees, new TreePath(p, th.getExpression())))
                return true;
            if (here && (t instanceof MethodInvocationTree || t instanceof NewClassTree) && unresolved(trees, p))
                return true;
            if (t instanceof MethodTree || t instanceof ClassTree) break;
        }
        return false;
    }

    private static boolean unresolved(Trees trees, TreePath path) {
        final TypeMirror type = trees.getTypeMirror(path);
        return type == null || type.getKind() == TypeKind.ERROR;
    }

    // The binary name (p/q/Outer$1) of the innermost class whose declaration holds the error.
    private static String enclosingClass(Diagnostic<? extends JavaFileObject> d, JavacTask task,
                                         CompilationUnitTree tree) {
        if (tree == null || d.getStartPosition() < 0) return null;
        final Trees trees = Trees.instance(task);
        final SourcePositions positions = trees.getSourcePositions();
        final long at = d.getStartPosition();
        final TreePath[] innermost = {null};
        new TreePathScanner<Void, Void>() {
            @Override
            public Void visitClass(ClassTree node, Void v) {
                final long start = positions.getStartPosition(tree, node);
                final long end = positions.getEndPosition(tree, node);
                if (start <= at && at < end) innermost[0] = getCurrentPath();
                return super.visitClass(node, v);
            }
        }.scan(tree, null);
        if (innermost[0] == null) return null;
        final Element element = trees.getElement(innermost[0]);
        if (!(element instanceof TypeElement type)) return null;
        final String binary = task.getElements().getBinaryName(type).toString();
        final String pkg = task.getElements().getPackageOf(type).getQualifiedName().toString();
        return pkg.isEmpty() ? binary : pkg.replace('.', '/') + '/' + binary.substring(pkg.length() + 1);
    }

    // The checked source, in memory.
    private static final class Source extends SimpleJavaFileObject {
        private final String text;

        Source(Unit unit) {
            super(URI.create("string:///" + unit.className + ".java"), Kind.SOURCE);
            this.text = unit.source;
        }

        @Override
        public CharSequence getCharContent(boolean ignoreEncodingErrors) {
            return text;
        }
    }

    // A class file of the package tree, read when javac opens it.
    private static final class TreeClass extends SimpleJavaFileObject {
        final String binaryName;  // p/q/C
        private final Unit unit;

        TreeClass(Unit unit, String binaryName) {
            super(URI.create("tree:///" + binaryName + ".class"), Kind.CLASS);
            this.unit = unit;
            this.binaryName = binaryName;
        }

        @Override
        public InputStream openInputStream() throws IOException {
            return new ByteArrayInputStream(unit.read(binaryName));
        }
    }

    // The JDK as the standard file manager has it; the class path is the package tree.
    private static final class TreeFileManager extends ForwardingJavaFileManager<StandardJavaFileManager> {
        private final Unit unit;

        TreeFileManager(StandardJavaFileManager standard, Unit unit) {
            super(standard);
            this.unit = unit;
        }

        @Override
        public Iterable<JavaFileObject> list(Location location, String packageName, Set<JavaFileObject.Kind> kinds,
                                             boolean recurse) throws IOException {
            if (location == StandardLocation.CLASS_PATH) {
                final List<JavaFileObject> files = new ArrayList<>();
                // javac never asks for a package's subpackages here.
                if (kinds.contains(JavaFileObject.Kind.CLASS)) {
                    for (String name : unit.classNames(packageName.replace('.', '/')))
                        files.add(new TreeClass(unit, name));
                }
                return files;
            }
            if (location == StandardLocation.SOURCE_PATH || location == StandardLocation.ANNOTATION_PROCESSOR_PATH)
                return List.of();
            unit.checkpoint();
            return super.list(location, packageName, kinds, recurse);
        }

        @Override
        public String inferBinaryName(Location location, JavaFileObject file) {
            if (file instanceof TreeClass c) return c.binaryName.replace('/', '.');
            return super.inferBinaryName(location, file);
        }

        @Override
        public boolean isSameFile(FileObject a, FileObject b) {
            if (a instanceof TreeClass || b instanceof TreeClass || a instanceof Source || b instanceof Source)
                return a.equals(b);
            return super.isSameFile(a, b);
        }

        @Override
        public boolean hasLocation(Location location) {
            if (location == StandardLocation.CLASS_PATH) return true;
            if (location == StandardLocation.SOURCE_PATH || location == StandardLocation.ANNOTATION_PROCESSOR_PATH)
                return false;
            return super.hasLocation(location);
        }

        @Override
        public JavaFileObject getJavaFileForOutput(Location location, String className, JavaFileObject.Kind kind,
                                                   FileObject sibling) {
            throw new IllegalStateException("a compile check writes no file");
        }

        @Override
        public FileObject getFileForOutput(Location location, String packageName, String relativeName,
                                           FileObject sibling) {
            throw new IllegalStateException("a compile check writes no file");
        }

        @Override
        public void close() {
            // The standard file manager is kept for the next check.
        }
    }
}
