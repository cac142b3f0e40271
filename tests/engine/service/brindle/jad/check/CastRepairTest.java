package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import brindle.jad.Fixtures;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

// Casts a decompiler lost, put back where the compile check finds a type mismatch, on sources
// as decompilers write them.
class CastRepairTest {
    // The class as compiled: javac wrote no cast for (Box<E>) box, and none for (String) get().
    private static final String ORIGINAL = """
        package demo.cast;
        import java.util.List;
        public class Holder<E> {
            public static class Box<T> { T value; public T get() { return value; } }
            @SuppressWarnings("unchecked")
            public static <E> Box<E> narrow(Box<? extends E> box, boolean keep) {
                return keep ? (Box<E>) box : new Box<>();
            }
            public static int length(Object text) { return ((String) text).length(); }
            public static List<String> names(List<?> list) { return null; }
        }
        """;
    // What a decompiler writes of it: the unchecked cast gone, the cast to String gone, and a
    // mismatch no cast can mend (an int where a List goes).
    private static final String DECOMPILED = """
        package demo.cast;
        import java.util.List;
        public class Holder<E> {
            public static class Box<T> { T value; public T get() { return value; } }
            public static <E> Box<E> narrow(Box<? extends E> box, boolean keep) {
                return keep ? box : new Box<>();
            }
            public static int length(Object text) { String s = text; return s.length(); }
            public static List<String> names(List<?> list) { return null; }
        }
        """;

    private static Verdict check(CompileCheck check, Path classes, String source) {
        return check.check("demo/cast/Holder", source,
                           PackageTree.around(classes.resolve("demo/cast/Holder.class"), "demo/cast/Holder"), 60_000);
    }

    @Test
    void lostCastsArePutBackAndTheSourceCompiles(@TempDir Path root) throws Exception {
        final Path classes = root.resolve("classes");
        Fixtures.compile(classes, ORIGINAL);
        try (CompileCheck check = new CompileCheck(CompileCheck.Compiler.ECJ)) {
            final Verdict before = check(check, classes, DECOMPILED);
            assertEquals(2, before.ownErrors, before.problems.toString());
            final String repaired = CastRepair.repaired(DECOMPILED, before, false);
            assertNotNull(repaired);
            // Written as the source may name the types: Holder in the source's own package,
            // String in java.lang.
            assertTrue(repaired.contains("return keep ? ((Holder.Box<E>) box) : new Box<>();"), repaired);
            assertTrue(repaired.contains("String s = ((String) text);"), repaired);
            assertTrue(check(check, classes, repaired).sound(), repaired);
        }
    }

    @Test
    void onlyTypeMismatchesAreRepairedAndOnlyWithATypeASourceCanName(@TempDir Path root) throws Exception {
        final Path classes = root.resolve("classes");
        Fixtures.compile(classes, ORIGINAL);
        try (CompileCheck check = new CompileCheck(CompileCheck.Compiler.ECJ)) {
            final String undefined = DECOMPILED.replace("return s.length();", "return s.size();");
            final Verdict verdict = check(check, classes, undefined.replace("String s = text;", "String s = (String) text;")
                                                                   .replace("return keep ? box", "return keep ? (Box<E>) box"));
            assertFalse(verdict.sound());
            assertNull(CastRepair.repaired(undefined, verdict, false), "no type mismatch among its errors");
        }
        assertEquals("java.util.List", CastRepair.writable("java.util.List<capture#1-of ?>"));
        assertEquals("java.util.List<? extends E>", CastRepair.writable("java.util.List<? extends E>"));
        assertNull(CastRepair.writable("null"));
        assertEquals("Map.Entry<K,V>", CastRepair.shortened("java.util.Map.Entry<K,V>",
                SourceHeader.of("package p; import java.util.Map;")));
        assertEquals("java.util.Map.Entry<K,V>", CastRepair.shortened("java.util.Map.Entry<K,V>",
                SourceHeader.of("package p; import java.util.*;")), "an import on demand might not be the one meant");
    }
}
