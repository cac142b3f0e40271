package brindle.quality;

import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

// The javac worker: compiles each source file named in a list alone, in this VM's javac, and
// prints what javac said about it. Started by Recompiler in the JDK a subject is compiled with:
//   java -cp quality-bench.jar brindle.quality.Recompile <class path> <release|-> <scratch> <list>
// For each file, one line per error, then the verdict:
//   E <TAB> diagnostic code <TAB> line <TAB> message <TAB> the source line
//   F <TAB> ok|fail <TAB> path
// (fields with their tabs, newlines and backslashes escaped).
public final class Recompile {
    private Recompile() {}

    static List<String> options(String classPath, String release, String scratch) {
        final List<String> options = new ArrayList<>(List.of(
                // No source path: a file must compile against the class path alone, not against
                // the other results beside it.
                "-classpath", classPath, "-sourcepath", "", "-d", scratch, "-proc:none",
                "-implicit:none", "-nowarn", "-Xlint:none", "-encoding", "UTF-8",
                // Every error, and past the phase of the first ones: javac's own policy stops
                // after attribution errors without looking for definite assignment and
                // unreported exceptions (flow analysis), which would hide those causes.
                "-Xmaxerrs", "100000", "-XDshould-stop.ifError=FLOW"));
        if (!release.equals("-")) options.addAll(List.of("--release", release));
        return options;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: Recompile <class path> <release|-> <scratch> <list>");
            System.exit(2);
        }
        final PrintStream out = new PrintStream(System.out, false, StandardCharsets.UTF_8);
        final JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        final StandardJavaFileManager files =
                javac.getStandardFileManager(null, Locale.ROOT, StandardCharsets.UTF_8);
        final List<String> options = options(args[0], args[1], args[2]);
        for (String file : Files.readAllLines(Path.of(args[3]), StandardCharsets.UTF_8)) {
            if (file.isEmpty()) continue;
            final DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
            final List<String> lines = Files.readAllLines(Path.of(file), StandardCharsets.UTF_8);
            boolean ok;
            int errors = 0;
            try {
                ok = javac.getTask(null, files, diagnostics, options, null,
                        files.getJavaFileObjects(file)).call();
            } catch (RuntimeException | Error e) {
                ok = false;
                ++errors;
                out.println("E\tjavac.crashed\t0\t" + Verdict.escape(String.valueOf(e)) + "\t");
            }
            for (Diagnostic<? extends JavaFileObject> d : diagnostics.getDiagnostics()) {
                if (d.getKind() != Diagnostic.Kind.ERROR) continue;
                ++errors;
                final long line = Math.max(0, d.getLineNumber());
                final String text = line >= 1 && line <= lines.size() ? lines.get((int) line - 1).strip() : "";
                out.println("E\t" + d.getCode() + "\t" + line + "\t" + Verdict.escape(d.getMessage(Locale.ROOT))
                        + "\t" + Verdict.escape(text));
            }
            if (!ok && errors == 0) out.println("E\tjavac.no.class\t0\tjavac gave no class file\t");
            out.println("F\t" + (ok ? "ok" : "fail") + "\t" + file);
            out.flush();
        }
    }
}
