package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import brindle.jad.Fixtures;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

// A class file of a later Java release than the running JDK's javac knows (Java 21 on a JDK 17):
// its source is checked by ecj, which knows that release's language.
class LaterReleaseTest {
    private static final String SHAPES = """
        package demo.later;
        public final class Shapes {
            public sealed interface Shape permits Box, Dot {}
            public record Box(int width, int height) implements Shape {}
            public record Dot() implements Shape {}
            public static int area(Shape shape) {
                return switch (shape) {
                    case Box(int w, int h) when w == h -> w * w;
                    case Box(int w, int h) -> w * h;
                    case Dot d -> 0;
                };
            }
        }
        """;

    @Test
    void javacLeavesItsSourceToEcj(@TempDir Path root) throws Exception {
        final String javac = Fixtures.javac21();
        assumeTrue(javac != null, "no JDK 21 or later to compile the Java 21 class");
        assumeTrue(Runtime.version().feature() < 21, "this JDK's javac knows Java 21 itself");
        final Path classes = root.resolve("classes");
        Fixtures.compileWith(javac, "21", classes, SHAPES);
        try (CompileCheck check = new CompileCheck(CompileCheck.Compiler.JAVAC)) {
            final Verdict verdict = check.check("demo/later/Shapes", SHAPES,
                    PackageTree.around(classes.resolve("demo/later/Shapes.class"), "demo/later/Shapes"), 60_000);
            assertEquals("ecj", verdict.compiler);
            assertTrue(verdict.sound(), verdict.problems.toString());
        }
    }
}
