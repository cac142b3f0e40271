package brindle.jad;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import brindle.jad.vineflower.VineflowerEngine;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// Whose source the service writes, on the real Vineflower and Procyon; where no real class file
// gives a case (a class Vineflower cannot do whole but Procyon can), a Vineflower that answers
// as it would stands in.
public class DecompilerTest {
    // Vineflower's source of this class does not compile (it loses groupBy's type argument);
    // Procyon's does.
    private static final String GROUPS = "package demo.choice; import java.util.*; import java.util.function.*;"
            + " public class Groups<T extends Comparable<T>> { private final List<T> items = new ArrayList<>();"
            + " public <K> Map<K, List<T>> groupBy(Function<T, K> key) { Map<K, List<T>> groups = new TreeMap<>();"
            + " for (T item : items) groups.computeIfAbsent(key.apply(item), k -> new ArrayList<>()).add(item);"
            + " return groups; }"
            + " public class Inner { public int count() { return items.size(); } } }";
    // A class whose supertype is in a package of the tree that is not there when it is decompiled
    // (a dependency the user's folder lacks): every source of it fails for that alone.
    private static final String BASE = "package demo.lib; public class Base<T> { public T get() { return null; } }";
    private static final String DERIVED = "package demo.choice; public class Derived extends demo.lib.Base<String> {"
            + " public int size() { return get().length(); } }";

    private static final long LIMIT = Decompile.DEFAULT_TIME_LIMIT_MS;

    private static Path root;
    private static Path plain;
    private static Path groups;
    private static Path derived;

    @BeforeAll
    public static void compileFixtures() throws Exception {
        root = Fixtures.folder("decompiler-test");
        Fixtures.compile(root.resolve("classes"),
                "package demo; public class Plain { public int twice(int x) { return x * 2; } }", GROUPS, BASE, DERIVED);
        plain = root.resolve("classes/demo/Plain.class");
        groups = root.resolve("classes/demo/choice/Groups.class");
        derived = root.resolve("classes/demo/choice/Derived.class");
        Fixtures.remove(root.resolve("classes/demo/lib"));
        // An answer is held only for files older than the file system's clock step.
        Thread.sleep(1_500);
    }

    @AfterAll
    public static void removeFixtures() throws Exception {
        Fixtures.remove(root);
    }

    private static boolean isProcyons(Answer answer) {
        return text(answer).contains("Decompiled by Procyon");
    }

    private static String text(Answer answer) {
        return new String(answer.body, StandardCharsets.UTF_8);
    }

    // Counts the decompiles of the engine it wraps.
    private static final class Counted implements Engine {
        private final Engine inner;
        int decompiles;

        Counted(Engine inner) {
            this.inner = inner;
        }

        @Override
        public Result decompile(String classFile, String workingFolder) throws Exception {
            ++decompiles;
            return inner.decompile(classFile, workingFolder);
        }
    }

    // A Vineflower whose answer is `kind` and `partial`, with the real one's text where it has one.
    private static Engine vineflowerAnswering(byte kind, boolean partial) {
        return (classFile, workingFolder) -> {
            final Engine.Result real = new VineflowerEngine().decompile(classFile, workingFolder);
            final String text = kind == Engine.SOURCE ? real.text : "Vineflower wrote no source for demo/Plain";
            return new Engine.Result(kind, text, false, real.read, partial);
        };
    }

    @Test
    public void vineflowersWholeSourceIsWrittenWithoutAskingProcyon() throws Exception {
        final Counted procyon = new Counted(EngineLoader.newProcyon());
        final Answer answer = new Decompiler(VineflowerEngine::new, () -> procyon)
                .answer(Choice.BETTER, plain.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, answer.kind, text(answer));
        assertFalse(isProcyons(answer), text(answer));
        assertEquals(0, procyon.decompiles);
        assertFalse(answer.madeFrom.isEmpty(), "an answer that may be held");
    }

    @Test
    public void theFirstSourceThatCompilesIsWritten() throws Exception {
        final Decompiler decompiler = new Decompiler();
        final String vineflowers = text(decompiler.answer(Choice.VINEFLOWER, groups.toString(), null, LIMIT));
        final String procyons = text(decompiler.answer(Choice.PROCYON, groups.toString(), null, LIMIT));
        final Answer chosen = decompiler.answer(Choice.BETTER, groups.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, chosen.kind);
        assertEquals(procyons, text(chosen), "Vineflower's does not compile:\n" + vineflowers);

        // Its nested class's own file is no source that compiles alone: Vineflower's, unchecked.
        final String inner = groups.resolveSibling("Groups$Inner.class").toString();
        assertEquals(text(decompiler.answer(Choice.VINEFLOWER, inner, null, LIMIT)),
                     text(decompiler.answer(Choice.BETTER, inner, null, LIMIT)));
    }

    @Test
    public void errorsOnlyFromATypeTheFolderLacksPassNoSourceOver() throws Exception {
        final Decompiler decompiler = new Decompiler();
        final Answer chosen = decompiler.answer(Choice.BETTER, derived.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, chosen.kind);
        assertEquals(text(decompiler.answer(Choice.VINEFLOWER, derived.toString(), null, LIMIT)), text(chosen));
    }

    @Test
    public void engineIniNamesOneEngine() throws Exception {
        final Decompiler decompiler = new Decompiler();
        assertTrue(isProcyons(decompiler.answer(Choice.PROCYON, plain.toString(), null, LIMIT)));
        assertFalse(isProcyons(decompiler.answer(Choice.VINEFLOWER, plain.toString(), null, LIMIT)));
        assertTrue(text(decompiler.answer(Choice.CFR, plain.toString(), null, LIMIT)).contains("Decompiled with CFR"));
        assertEquals(Choice.CFR, Choice.named("cfr"));
        assertEquals(Choice.PROCYON, Choice.named("PROCYON"));
        assertEquals(Choice.VINEFLOWER, Choice.named("Vineflower"));
        assertEquals(Choice.BETTER, Choice.named("cfr2"));
    }

    @Test
    public void vineflowerKeepsInstanceofAndCastApartWhereItsPatternDoesNotCompile() throws Exception {
        // Debian's jackson-databind: Vineflower's pattern variable is used where the pattern
        // does not reach; without patterns its source compiles (jackson-core, which the folder
        // lacks, counts against neither).
        final Path file = root.resolve("jackson").resolve(Fixtures.JSON_MAPPING_EXCEPTION);
        java.nio.file.Files.createDirectories(file.getParent());
        java.nio.file.Files.write(file, Fixtures.jacksonClass(Fixtures.JSON_MAPPING_EXCEPTION));
        final Decompiler decompiler = new Decompiler();
        final String pattern = "instanceof JsonMappingException jme";
        assertTrue(text(decompiler.answer(Choice.VINEFLOWER, file.toString(), null, LIMIT)).contains(pattern));
        final Answer chosen = decompiler.answer(Choice.BETTER, file.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, chosen.kind, text(chosen));
        assertFalse(isProcyons(chosen), text(chosen));
        assertFalse(text(chosen).contains(pattern), text(chosen));
        assertTrue(text(chosen).contains("wrapWithPath"), text(chosen));
    }

    @Test
    public void procyonFailingSendsTheServiceColdAndTheColdRunOnToTheOthers() throws Exception {
        // Procyon throws on a class file (as it does on some Java 21 bootstrap attributes), where
        // Vineflower's source is marked: the service asks for a cold run, and the cold run, in a
        // VM that is fresh already, writes the other decompilers' source and not a failure.
        final Engine failing = (classFile, workingFolder) -> {
            throw new ClassCastException("Procyon read an attribute as another");
        };
        final Answer warm = new Decompiler(() -> vineflowerAnswering(Engine.SOURCE, true), () -> failing)
                .answer(Choice.BETTER, plain.toString(), null, LIMIT);
        assertEquals(Answer.COLD, warm.kind, text(warm));
        final Answer cold = new Decompiler(() -> vineflowerAnswering(Engine.SOURCE, true), () -> failing)
                .inFreshVm().answer(Choice.BETTER, plain.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, cold.kind, text(cold));
        assertTrue(text(cold).contains("twice"), text(cold));
        final Answer procyonAlone = new Decompiler(VineflowerEngine::new, () -> failing)
                .inFreshVm().answer(Choice.PROCYON, plain.toString(), null, LIMIT);
        assertEquals(Answer.NO_SOURCE, procyonAlone.kind);
        assertTrue(text(procyonAlone).contains("Procyon read an attribute as another"), text(procyonAlone));
    }

    @Test
    public void procyonsWholeSourceIsWrittenWhereVineflowersIsNot() throws Exception {
        final List<String> cases = new ArrayList<>();
        // Vineflower marked a method, or gave no source: Procyon's whole source wins.
        for (byte kind : new byte[] {Engine.SOURCE, Engine.NO_SOURCE}) {
            final Answer answer = new Decompiler(() -> vineflowerAnswering(kind, kind == Engine.SOURCE),
                    EngineLoader::newProcyon).answer(Choice.BETTER, plain.toString(), null, LIMIT);
            if (answer.kind != Answer.SOURCE || !isProcyons(answer)) cases.add("vineflower kind " + kind);
        }
        assertEquals(List.of(), cases);

        // Vineflower alone writes its marked source all the same, and says why it has none.
        final Answer alone = new Decompiler(() -> vineflowerAnswering(Engine.SOURCE, true), EngineLoader::newProcyon)
                .answer(Choice.VINEFLOWER, plain.toString(), null, LIMIT);
        assertEquals(Answer.SOURCE, alone.kind);
        assertFalse(isProcyons(alone));
        final Answer none = new Decompiler(() -> vineflowerAnswering(Engine.NO_SOURCE, false), EngineLoader::newProcyon)
                .answer(Choice.VINEFLOWER, plain.toString(), null, LIMIT);
        assertEquals(Answer.NO_SOURCE, none.kind);
        assertEquals("Vineflower wrote no source for demo/Plain", text(none));
    }

    @Test
    public void withNeitherSourceWholeVineflowersMarkedSourceIsWritten() throws Exception {
        final String javac = Fixtures.javac21();
        assumeTrue(javac != null, "no JDK 21 or later to compile the Java 21 fixture");
        final Path java21 = root.resolve("java21");
        Fixtures.compileWith(javac, "21", java21, Fixtures.PATTERNS);
        // An answer is held only for files older than the file system's clock step.
        Thread.sleep(1_500);
        final String file = java21.resolve("demo/j21/Patterns.class").toString();
        final Decompiler decompiler = new Decompiler();
        final Answer procyon = decompiler.answer(Choice.PROCYON, file, null, LIMIT);
        assertTrue(text(procyon).contains("ProcyonInvokeDynamicHelper"), "Procyon's is not whole either");
        final Answer chosen = decompiler.answer(Choice.BETTER, file, null, LIMIT);
        assertEquals(Answer.SOURCE, chosen.kind);
        assertEquals(text(decompiler.answer(Choice.VINEFLOWER, file, null, LIMIT)), text(chosen));
        assertTrue(text(chosen).contains("$VF: Couldn't be decompiled"), text(chosen));
        // The answer depends on what both decompilers read: nested classes beside it included.
        final List<String> stamped = new ArrayList<>();
        for (FileStamp stamp : chosen.madeFrom) stamped.add(stamp.path.getFileName().toString());
        assertTrue(stamped.contains("Patterns$Num.class"), stamped.toString());
    }

    @Test
    public void withNoSourceFromAnyDecompilerVineflowersReasonStands() throws Exception {
        final Engine nothing = (classFile, workingFolder) ->
                new Engine.Result(Engine.NO_SOURCE, "!!! ERROR: Failed to load class " + classFile + ".\n", false, List.of());
        final Answer answer = new Decompiler(() -> vineflowerAnswering(Engine.NO_SOURCE, false), () -> nothing,
                () -> nothing).answer(Choice.BETTER, plain.toString(), null, LIMIT);
        assertEquals(Answer.NO_SOURCE, answer.kind);
        assertEquals("Vineflower wrote no source for demo/Plain", text(answer));
    }

    @Test
    public void aVineflowerThatThrowsIsReplacedAndProcyonTakesOver() throws Exception {
        final int[] made = {0};
        final Decompiler decompiler = new Decompiler(() -> {
            ++made[0];
            return (classFile, workingFolder) -> {
                throw new IllegalStateException("broken");
            };
        }, EngineLoader::newProcyon);
        for (int i = 0; i < 2; i++) {
            final Answer answer = decompiler.answer(Choice.BETTER, plain.toString(), null, LIMIT);
            assertTrue(isProcyons(answer), text(answer));
        }
        assertEquals(2, made[0], "its state is unknown after a failure");
        final Answer alone = decompiler.answer(Choice.VINEFLOWER, plain.toString(), null, LIMIT);
        assertEquals(Answer.NO_SOURCE, alone.kind);
        assertTrue(text(alone).endsWith("java.lang.IllegalStateException: broken"), text(alone));
    }

    @Test
    public void procyonsColdRunIsTheAnswersOnlyWhereProcyonIsAsked() throws Exception {
        final Engine cold = (classFile, workingFolder) ->
                new Engine.Result(Engine.COLD, "a class may come from jad's working folder", false, List.of());
        final Answer vineflowerDid = new Decompiler(VineflowerEngine::new, () -> cold)
                .answer(Choice.BETTER, plain.toString(), File.separator, LIMIT);
        assertEquals(Answer.SOURCE, vineflowerDid.kind);
        final Answer asked = new Decompiler(() -> vineflowerAnswering(Engine.SOURCE, true), () -> cold)
                .answer(Choice.BETTER, plain.toString(), File.separator, LIMIT);
        assertEquals(Answer.COLD, asked.kind);
        assertEquals("a class may come from jad's working folder", text(asked));
    }
}
