package brindle.jad.cfr;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import brindle.jad.Engine;
import brindle.jad.Fixtures;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// CFR as the service runs it, on class files javac compiles here: the class and what it asks
// for from its package tree, and nothing from the working folder.
public class CfrEngineTest {
    private static Path root;
    private static Path classes;

    @BeforeAll
    public static void compileFixtures() throws Exception {
        root = Fixtures.folder("cfr-engine-test");
        classes = root.resolve("classes");
        Fixtures.compile(classes,
                "package demo.lib; public class Box<T> { private T value; public T get() { return value; }"
                        + " public String describe() { return \"a box\"; } }",
                "package demo.lib; public class Unused { }",
                "package demo.cf; public class Outer extends demo.lib.Box<String> { private int count;"
                        + " public class Inner { public int twice() { return count * 2; } }"
                        + " public String describe() { return get().trim(); } }");
        Files.writeString(classes.resolve("demo/lib/Unused.class"), "not a class file");
    }

    @AfterAll
    public static void removeFixtures() throws Exception {
        Fixtures.remove(root);
    }

    @Test
    public void theClassComesOutWithItsNestedClassesAndWhatItReadFromItsTree() throws Exception {
        final Engine.Result result = new CfrEngine().decompile(classes.resolve("demo/cf/Outer.class").toString(), null);
        assertEquals(Engine.SOURCE, result.kind, result.text);
        assertFalse(result.partial, result.text);
        assertTrue(result.text.contains("public class Inner"), result.text);
        assertTrue(result.text.contains("public String describe()"), result.text);
        assertTrue(result.read.contains(classes.resolve("demo/cf/Outer$Inner.class").toFile()), result.read.toString());
        assertTrue(result.read.contains(classes.resolve("demo/lib/Box.class").toFile()), result.read.toString());
        assertFalse(result.read.contains(classes.resolve("demo/lib/Unused.class").toFile()), result.read.toString());
    }

    @Test
    public void outsideItsPackagesFoldersTheClassReadsNoTreeAtAll() throws Exception {
        // The class file outside its package's folders, with Box where a lookup relative to its
        // folder would find it: that folder is no package tree, and CFR must not read from it.
        final Path alone = root.resolve("alone");
        Files.createDirectories(alone.resolve("demo/lib"));
        Files.copy(classes.resolve("demo/cf/Outer.class"), alone.resolve("Outer.class"));
        Files.copy(classes.resolve("demo/lib/Box.class"), alone.resolve("demo/lib/Box.class"));
        final Engine.Result result = new CfrEngine().decompile(alone.resolve("Outer.class").toString(), null);
        assertEquals(Engine.SOURCE, result.kind, result.text);
        for (File file : result.read) assertEquals(alone.resolve("Outer.class").toFile(), file);
    }

    @Test
    public void whatIsNoClassFileGivesNoSourceAndAReason() throws Exception {
        final Path bad = root.resolve("Bad.class");
        Files.writeString(bad, "not a class file");
        final Engine.Result result = new CfrEngine().decompile(bad.toString(), null);
        assertEquals(Engine.NO_SOURCE, result.kind);
        assertEquals("not a class file", result.text);
    }
}
