package brindle.quality;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;

// The figures are only worth something if a source that does not compile counts as one, and
// if each error lands in its cause: small sources, each compiled alone through the same javac
// workers and options as the engines' results, must give exactly the causes listed (none: it
// must compile).
final class SelfCheck {
    private record Case(String name, String source, Set<String> causes) {}

    private static final List<Case> CASES = List.of(
            new Case("Good", "public class Good { java.util.List<String> names = java.util.List.of(); }", Set.of()),
            new Case("Broken", "public class Broken { int x = ; }", Set.of(Causes.SYNTAX)),
            new Case("Unresolved", "public class Unresolved { NoSuchType field; }",
                    Set.of("unknown type (missing import or qualification)")),
            new Case("MissingCast", "public class MissingCast { String f(java.util.List l) { return l.get(0); } }",
                    Set.of("missing cast from Object")),
            new Case("TypeVariable", "public class TypeVariable { <E extends Enum<E>> E f(Enum e) { return e; } }",
                    Set.of("missing cast to a type variable")),
            new Case("Ambiguous", "public class Ambiguous { void f(Integer a, Object b) {} "
                    + "void f(Object a, Integer b) {} void g() { f(1, 1); } }", Set.of("ambiguous method call")),
            new Case("Unreported", "public class Unreported { void f() { throw new Exception(); } }",
                    Set.of("checked exception not caught or declared")),
            new Case("AnonymousName", "public class AnonymousName { Object o = new AnonymousName$1(); }",
                    Set.of("inner or anonymous class reference")),
            new Case("SwitchMap", "public class SwitchMap { int f(Thread.State s) { "
                    + "return $SwitchMap$java$lang$Thread$State[s.ordinal()]; } }",
                    Set.of("switch on an enum (the compiler's switch map)")),
            // Known by the line javac names, not by its message.
            new Case("Bootstrap", "public class Bootstrap { int f(Object o) {\n"
                    + "return java.lang.runtime.SwitchBootstraps.typeSwitch<\"typeSwitch\", String>(o, 0); } }",
                    Set.of("pattern switch left as its bootstrap call")),
            // A flow error behind an attribution error: both must be found.
            new Case("Both", "public class Both { int f(Object o) { String s = o; int x; return x; } }",
                    Set.of("missing cast from Object", "definite assignment (final or uninitialized variable)")));

    private SelfCheck() {}

    // Throws with what went wrong; `jdks` are those the subjects are recompiled with.
    static void run(Recompiler recompiler, Path folder, Iterable<Recompiler.Jdk> jdks)
            throws IOException, InterruptedException {
        Files.createDirectories(folder);
        final List<Path> sources = new ArrayList<>();
        for (Case c : CASES) {
            final Path source = folder.resolve(c.name() + ".java");
            Files.writeString(source, c.source(), StandardCharsets.UTF_8);
            sources.add(source);
        }
        for (Recompiler.Jdk jdk : jdks) {
            final Map<Path, Verdict> verdicts = recompiler.compile(jdk, folder.toString(), sources);
            for (int i = 0; i < CASES.size(); ++i) {
                final Case c = CASES.get(i);
                final Verdict verdict = verdicts.get(sources.get(i));
                final Set<String> causes = new TreeSet<>();
                for (Verdict.JavacError error : verdict.errors()) causes.add(error.cause());
                if (verdict.compiles() != c.causes().isEmpty() || !causes.equals(new TreeSet<>(c.causes()))) {
                    throw new IOException("self-check with " + Report.jdkText(jdk) + ": " + c.name() + " gave "
                            + outcome(verdict.compiles(), causes) + ", not " + outcome(c.causes().isEmpty(), c.causes()));
                }
            }
        }
    }

    private static String outcome(boolean compiles, Set<String> causes) {
        return (compiles ? "a class" : "no class") + (causes.isEmpty() ? "" : " and the causes " + new TreeSet<>(causes));
    }

    static int cases() {
        return CASES.size();
    }
}
