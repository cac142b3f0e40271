package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.EnumSource;
import org.junit.jupiter.params.provider.MethodSource;

// The compile check on both compilers, against package trees compiled when the test runs: the
// whole tree, and the same tree without the library package `dep` (a dependency the user's
// folder lacks). User's source is what a sound decompiler writes for User.class.
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class CompileCheckTest {
    static final long BUDGET_MS = 60_000;

    static final Map<String, String> LIBRARY = Map.of(
        "dep/Base.java", """
            package dep;
            public class Base implements Runnable {
                public int count;
                public static int total;
                public void run() {}
                public void touch() {}
                public static Base make() { return new Base(); }
                public static class Inner {}
            }
            """,
        "dep/Face.java", "package dep; public interface Face { void act(); }",
        "dep/Oops.java", "package dep; public class Oops extends Exception {}",
        "dep/Mark.java", "package dep; public @interface Mark {}",
        "dep/Color.java", "package dep; public enum Color { RED, GREEN }",
        "dep/Io.java", "package dep; public class Io { public void read() throws java.io.IOException {} }");

    static final String USER = """
        package p;

        import dep.Base;
        import dep.Color;
        import dep.Face;
        import dep.Io;
        import dep.Mark;
        import dep.Oops;
        import dep.*;
        import java.io.IOException;
        import java.util.function.Supplier;

        import static dep.Base.make;

        @Mark
        public class User extends Base implements Face {
            private final Base other = Base.make();
            private Base.Inner inner = new Base.Inner();

            @Override
            public void act() {}

            @Override
            public void run() {
                super.run();
                count = total + 1 + getClass().getName().length();
                touch();
            }

            String use(Io io, Kin kin) throws Oops {
                try {
                    io.read();
                } catch (IOException e) {
                    return e.getMessage();
                }
                kin.own();
                kin.touch();
                Object made = make() == null ? kin.other() : dep.Base.make();
                Object type = Base.class;
                if (type instanceof Base) type = (Base) type;
                try {
                    throw new Oops();
                } catch (Oops e) {
                    made = e;
                }
                Runnable r = kin;
                Supplier<Base> s = Base::make;
                Face f = () -> {};
                Face g = new Face() {
                    @Override
                    public void act() {}
                };
                switch (Color.RED) {
                    case RED: break;
                    default: break;
                }
                return Other.name() + inner + other + s + f + g + r + made + type;
            }

            @Mark
            static int plain(int x) {
                int y = x + 1;
                return y;
            }

            class Nested {
                int twice() { return count * 2; }
            }
        }
        """;

    static final Map<String, String> TREE = Map.of(
        "p/User.java", USER,
        // A class of the tree whose superclass is in the missing library.
        "p/Kin.java", """
            package p;
            public class Kin extends dep.Base {
                public void own() {}
                public dep.Base other() { return null; }
            }
            """,
        "p/Other.java", "package p; public class Other { public static String name() { return \"x\"; } }",
        "p/Unrelated.java", "package p; public class Unrelated {}",
        "p/Reader.java", "package p; public class Reader { Unrelated u; }",
        "q/Far.java", "package q; public class Far {}",
        "p/Holder.java", """
            package p;
            public class Holder extends dep.Base {
                static class Helper { int v = 1; }
                private int secret() { return 7; }
                int use() { return secret() + new Helper().v; }
            }
            """);

    Path whole;    // the library and the user's classes
    Path partial;  // without the library

    @BeforeAll
    void compileTrees(@TempDir Path temp) throws IOException {
        whole = temp.resolve("whole");
        final Map<String, String> all = new java.util.HashMap<>(LIBRARY);
        all.putAll(TREE);
        Fixture.compile(whole, 17, all);
        // Class files nobody asks for, that cannot be read: a check that read them would fail.
        Files.writeString(whole.resolve("p/Unrelated.class"), "not a class file");
        Files.writeString(whole.resolve("q/Far.class"), "not a class file");
        partial = temp.resolve("partial");
        Fixture.copy(whole, partial);
        Fixture.remove(partial, "dep/Base", "dep/Face", "dep/Oops", "dep/Mark", "dep/Color", "dep/Io");
    }

    private Verdict check(CompileCheck.Compiler compiler, Path root, String className, String source) {
        try (CompileCheck check = new CompileCheck(compiler)) {
            return check.check(className, source, PackageTree.at(root), BUDGET_MS);
        }
    }

    private static String problems(Verdict v) {
        return v + "\n" + v.problems.stream().map(Verdict.Problem::toString).collect(Collectors.joining("\n"));
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void aSoundSourceCompilesAgainstTheWholeTree(CompileCheck.Compiler compiler) {
        final Verdict v = check(compiler, whole, "p/User", USER);
        assertEquals(Verdict.Outcome.COMPILES, v.outcome, problems(v));
        assertEquals(compiler == CompileCheck.Compiler.JAVAC ? "javac" : "ecj", v.compiler);
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void errorsThatComeOnlyFromTheMissingLibraryAreEnvironmental(CompileCheck.Compiler compiler) {
        final Verdict v = check(compiler, partial, "p/User", USER);
        assertEquals(Verdict.Outcome.ONLY_ENVIRONMENTAL, v.outcome, problems(v));
        assertTrue(v.sound());
        assertEquals(0, v.ownErrors, problems(v));
        assertTrue(v.environmentalErrors >= 5, problems(v));
    }

    // Mistakes a decompiler makes, each one error of its own, against either tree.
    static Stream<Arguments> ownErrors() {
        final String[][] cases = {
            {"a wrong type", "kin.own();", "kin.own(); int wrong = \"text\";"},
            {"a missing cast", "kin.own();", "kin.own(); Object any = kin; Kin back = any;"},
            {"an undefined method", "Other.name()", "Other.nameOf()"},
            {"a helper the class file never names", "kin.own();",
             "kin.own(); ProcyonInvokeDynamicHelper.invoke(kin);"},
            {"a nested class spelled wrongly", "new Base.Inner()", "new Base.Innr()"},
            {"a class of the tree spelled wrongly", "Other.name()", "Othr.name()"},
            {"a class of the missing library spelled wrongly", "throws Oops {", "throws dep.Oopss {"},
            // Flow analysis, in a source whose other errors come from the missing library.
            {"a variable read before it is set", "int y = x + 1;", "int y;"},
            {"a statement that cannot be reached", "return y;", "return y; y++;"},
        };
        final List<Arguments> all = new ArrayList<>();
        for (CompileCheck.Compiler compiler : CompileCheck.Compiler.values()) {
            for (String tree : List.of("whole", "partial")) {
                for (String[] c : cases) all.add(Arguments.of(compiler, tree, c[0], c[1], c[2]));
            }
        }
        return all.stream();
    }

    @ParameterizedTest(name = "{0} {1}: {2}")
    @MethodSource("ownErrors")
    void anEnginesMistakeIsItsOwnWhateverTheTreeLacks(CompileCheck.Compiler compiler, String tree, String what,
                                                    String from, String to) {
        final String source = USER.replace(from, to);
        assertFalse(source.equals(USER));
        final Verdict v = check(compiler, tree.equals("whole") ? whole : partial, "p/User", source);
        assertEquals(Verdict.Outcome.OWN_ERRORS, v.outcome, problems(v));
        assertEquals(1, v.ownErrors, problems(v));
        assertFalse(v.sound());
    }

    // Holder's source as a decompiler that drops part of it writes it: what it drops is in
    // Holder's own class files, which must not stand in for the source.
    static Stream<Arguments> dropped() {
        final String holder = """
            package p;
            public class Holder extends dep.Base {
                static class Helper { int v = 1; }
                private int secret() { return 7; }
                int use() { return secret() + new Helper().v; }
            }
            """;
        final List<Arguments> all = new ArrayList<>();
        for (CompileCheck.Compiler compiler : CompileCheck.Compiler.values()) {
            for (String tree : List.of("whole", "partial")) {
                all.add(Arguments.of(compiler, tree, "a nested class",
                                     holder.replace("static class Helper { int v = 1; }", "")));
                all.add(Arguments.of(compiler, tree, "a method",
                                     holder.replace("private int secret() { return 7; }", "")));
                // Named by its binary name, as a decompiler that could not fold it in writes it.
                all.add(Arguments.of(compiler, tree, "a nested class named by its class file",
                                     holder.replace("static class Helper { int v = 1; }", "")
                                           .replace("new Helper()", "new Holder$Helper()")));
            }
        }
        return all.stream();
    }

    @ParameterizedTest(name = "{0} {1}: without {2}")
    @MethodSource("dropped")
    void theClassesOwnClassFilesAreNotUsed(CompileCheck.Compiler compiler, String tree, String what, String source) {
        final Verdict v = check(compiler, tree.equals("whole") ? whole : partial, "p/Holder", source);
        assertEquals(Verdict.Outcome.OWN_ERRORS, v.outcome, problems(v));
        assertEquals(1, v.ownErrors, problems(v));
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void onlyTheClassFilesTheCompilerAsksForAreRead(CompileCheck.Compiler compiler) {
        // p/Unrelated.class and q/Far.class cannot be read; User never names them.
        final Path unrelated = whole.resolve("p/Unrelated.class");
        final Verdict user = check(compiler, whole, "p/User", USER);
        assertEquals(Verdict.Outcome.COMPILES, user.outcome);
        assertTrue(user.read.contains(whole.resolve("p/User.class")), user.read.toString());
        assertTrue(user.read.contains(whole.resolve("p/Kin.class")), user.read.toString());
        assertFalse(user.read.contains(unrelated), user.read.toString());
        assertFalse(user.read.contains(whole.resolve("q/Far.class")), user.read.toString());
        // Reader names Unrelated: reading it fails the check.
        final Verdict reader = check(compiler, whole, "p/Reader", "package p; public class Reader { Unrelated u; }");
        assertEquals(Verdict.Outcome.OWN_ERRORS, reader.outcome, problems(reader));
        assertTrue(reader.read.contains(unrelated), reader.read.toString());
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void aSourceTooLargeIsNotChecked(CompileCheck.Compiler compiler) {
        final String huge = "class A {}\n" + "//".repeat(CompileCheck.MAX_SOURCE_CHARS / 2);
        final Verdict v = check(compiler, whole, "A", huge);
        assertEquals(Verdict.Outcome.TOO_LARGE, v.outcome);
        assertFalse(v.sound());
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void aCompilerThatFailsIsAVerdict(CompileCheck.Compiler compiler) {
        // Nested deeper than the compilers' recursion can follow on the check's stack.
        final int depth = 100_000;
        final String source = "class Deep { int x = " + "1+(".repeat(depth) + "1" + ")".repeat(depth) + "; }";
        final Verdict v = check(compiler, whole, "Deep", source);
        assertEquals(Verdict.Outcome.CRASHED, v.outcome, problems(v));
        assertEquals("the compiler ran out of stack", v.reason);
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void aCheckPastItsDeadlineIsGivenUpAndItsCompilerEnds(CompileCheck.Compiler compiler) throws Exception {
        final StringBuilder big = new StringBuilder("package p; public class Big {\n");
        for (int i = 0; i < 6000; i++) {
            big.append("  int m").append(i).append("(int x) { return Other.name().length() + Math.max(x, ").append(i)
               .append(") + String.valueOf(x * ").append(i).append(").length(); }\n");
        }
        final String source = big.append("}\n").toString();
        try (CompileCheck check = new CompileCheck(compiler)) {
            final Set<Thread> before = checkThreads();
            long start = System.nanoTime();
            final Verdict full = check.check("p/Big", source, PackageTree.at(whole), BUDGET_MS);
            final long fullMs = (System.nanoTime() - start) / 1_000_000;
            assertEquals(Verdict.Outcome.COMPILES, full.outcome, problems(full));
            final Set<Thread> mine = checkThreads();
            mine.removeAll(before);
            assertEquals(1, mine.size());

            start = System.nanoTime();
            final Verdict late = check.check("p/Big", source, PackageTree.at(whole), fullMs / 10);
            final long lateMs = (System.nanoTime() - start) / 1_000_000;
            assertEquals(Verdict.Outcome.TIMED_OUT, late.outcome, problems(late));
            assertTrue(lateMs < fullMs / 2, "given up after " + lateMs + " ms; a whole check took " + fullMs + " ms");
            // The compiler given up stops at its next call back into the check (at worst when its
            // compile is over), and its thread ends.
            final Thread given = mine.iterator().next();
            start = System.nanoTime();
            given.join(Math.max(30_000, fullMs * 5));  // room for a loaded machine (sanitizer builds beside it)
            assertFalse(given.isAlive(), "still running " + (System.nanoTime() - start) / 1_000_000
                                         + " ms after it was given up; a whole check took " + fullMs + " ms");

            assertEquals(Verdict.Outcome.COMPILES,
                         check.check("p/User", USER, PackageTree.at(whole), BUDGET_MS).outcome);
            assertEquals(Verdict.Outcome.TIMED_OUT, check.check("p/User", USER, PackageTree.at(whole), 0).outcome);
        }
    }

    @ParameterizedTest
    @EnumSource(CompileCheck.Compiler.class)
    void checksOnSeveralThreadsAtOnceGiveTheVerdictsOfOne(CompileCheck.Compiler compiler) throws Exception {
        final String broken = USER.replace("Other.name()", "Other.nameOf()");
        final Object[][] checks = {{whole, USER}, {partial, USER}, {whole, broken}, {partial, broken}};
        final List<String> alone = new ArrayList<>();
        for (Object[] c : checks) alone.add(problems(check(compiler, (Path) c[0], "p/User", (String) c[1])));
        final java.util.concurrent.ExecutorService threads = java.util.concurrent.Executors.newFixedThreadPool(3);
        try {
            final List<java.util.concurrent.Future<List<String>>> runs = new ArrayList<>();
            for (int t = 0; t < 3; t++) {
                runs.add(threads.submit(() -> {
                    final List<String> verdicts = new ArrayList<>();
                    try (CompileCheck check = new CompileCheck(compiler)) {
                        for (int round = 0; round < 3; round++) {
                            for (Object[] c : checks)
                                verdicts.add(problems(check.check("p/User", (String) c[1],
                                                                  PackageTree.at((Path) c[0]), BUDGET_MS)));
                        }
                    }
                    return verdicts;
                }));
            }
            for (java.util.concurrent.Future<List<String>> run : runs) {
                final List<String> verdicts = run.get();
                for (int i = 0; i < verdicts.size(); i++) assertEquals(alone.get(i % checks.length), verdicts.get(i));
            }
        } finally {
            threads.shutdown();
        }
    }

    @ParameterizedTest
    @CsvSource({"javac, true, JAVAC", "' JAVAC ', true, JAVAC", "javac, false, ECJ", "' ECJ ', true, ECJ",
                "'', true, ECJ", "'', false, ECJ", "other, true, ECJ"})
    void ecjIsUsedUnlessJavacIsAskedForAndThere(String forced, boolean hasJavac,
                                                           CompileCheck.Compiler used) {
        assertEquals(used, CompileCheck.Compiler.choose(forced, hasJavac));
    }

    private static Set<Thread> checkThreads() {
        return Thread.getAllStackTraces().keySet().stream().filter(t -> t.getName().equals("jad-check") && t.isAlive())
                     .collect(Collectors.toCollection(java.util.HashSet::new));
    }
}
