package brindle.jad.vineflower;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import brindle.jad.Engine;
import brindle.jad.Fixtures;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// Vineflower as the service runs it, on class files javac compiles here: the class with its
// nested classes in, one source out; the package tree read only where Vineflower asks.
public class VineflowerEngineTest {
    private static Path root;
    private static Path classes;

    @BeforeAll
    public static void compileFixtures() throws Exception {
        root = Fixtures.folder("vineflower-engine-test");
        classes = root.resolve("classes");
        Fixtures.compile(classes,
                "package demo.lib; public class Box<T> { private T value; public T get() { return value; }"
                        + " public String describe() { return \"a box\"; } }",
                "package demo.lib; public class Unused { }",
                "package demo.vf; public class Outer { private int count;"
                        + " public class Inner { public int twice() { return count * 2; } }"
                        + " Runnable task() { return new Runnable() { public void run() { count++; } }; } }",
                "package demo.vf; public class Uses extends demo.lib.Box<String> {"
                        + " public String describe() { return get().trim(); } }",
                "package demo.vf; public record Point(int x, int y) { public Point { if (x < 0) throw new"
                        + " IllegalArgumentException(); } }");
        // A class file Vineflower must never open: nothing asks for it.
        Files.writeString(classes.resolve("demo/lib/Unused.class"), "not a class file");
    }

    @AfterAll
    public static void removeFixtures() throws Exception {
        Fixtures.remove(root);
    }

    private static Engine.Result decompile(Path file) throws Exception {
        return new VineflowerEngine().decompile(file.toString(), null);
    }

    @Test
    public void theClassComesOutWithItsNestedClassesFoldedIn() throws Exception {
        final Engine.Result result = decompile(classes.resolve("demo/vf/Outer.class"));
        assertEquals(Engine.SOURCE, result.kind, result.text);
        assertFalse(result.partial);
        assertTrue(result.text.contains("public class Inner"), result.text);
        assertTrue(result.text.contains("new Runnable()"), result.text);
        assertTrue(result.read.contains(classes.resolve("demo/vf/Outer$Inner.class").toFile()), result.read.toString());
    }

    @Test
    public void aRecordIsWrittenAsARecord() throws Exception {
        final Engine.Result result = decompile(classes.resolve("demo/vf/Point.class"));
        assertEquals(Engine.SOURCE, result.kind, result.text);
        assertTrue(result.text.contains("public record Point(int x, int y)"), result.text);
    }

    @Test
    public void thePackageTreeIsReadWhereVineflowerAsksAndNowhereElse() throws Exception {
        final Engine.Result result = decompile(classes.resolve("demo/vf/Uses.class"));
        assertEquals(Engine.SOURCE, result.kind, result.text);
        // Read from the tree, Box tells what Uses overrides, and its type argument gives get()
        // its String: no cast.
        assertTrue(result.text.contains("@Override"), result.text);
        assertTrue(result.text.contains("return this.get().trim();"), result.text);
        final File box = classes.resolve("demo/lib/Box.class").toFile();
        assertTrue(result.read.contains(box), result.read.toString());
        assertFalse(result.read.contains(classes.resolve("demo/lib/Unused.class").toFile()), result.read.toString());

        // Outside its package's folders the class has no tree: it decompiles all the same.
        final Path alone = root.resolve("alone");
        Files.createDirectories(alone);
        Files.copy(classes.resolve("demo/vf/Uses.class"), alone.resolve("Uses.class"));
        final Engine.Result without = decompile(alone.resolve("Uses.class"));
        assertEquals(Engine.SOURCE, without.kind, without.text);
        assertFalse(without.read.contains(box));
        assertFalse(without.text.contains("@Override"), without.text);
    }

    @Test
    public void whatIsNoClassFileGivesNoSourceAndAReason() throws Exception {
        final Path bad = root.resolve("Bad.class");
        Files.writeString(bad, "not a class file");
        final Engine.Result result = decompile(bad);
        assertEquals(Engine.NO_SOURCE, result.kind);
        assertEquals("not a class file", result.text);
    }

    @Test
    public void aMethodVineflowerCannotDecompileMarksTheSourcePartial() throws Exception {
        final String javac = Fixtures.javac21();
        assumeTrue(javac != null, "no JDK 21 or later to compile the Java 21 fixture");
        final Path java21 = root.resolve("java21");
        Fixtures.compileWith(javac, "21", java21, Fixtures.PATTERNS);
        final Engine.Result result = decompile(java21.resolve("demo/j21/Patterns.class"));
        assertEquals(Engine.SOURCE, result.kind, result.text);
        assertTrue(result.partial, result.text);
    }
}
