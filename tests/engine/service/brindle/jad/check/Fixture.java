package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;

// Class files for the tests, compiled from small sources when the test runs: a package tree in
// a folder of the test's, from which a test then takes what a user's folder would lack.
final class Fixture {
    private Fixture() {}

    // Compiles `sources` (path below the tree → text) into `root` as Java `release`, with the
    // JDK the tests run on; the sources are written to a folder beside it.
    static void compile(Path root, int release, Map<String, String> sources) throws IOException {
        final Path src = Files.createDirectories(root.resolveSibling(root.getFileName() + "-src"));
        final List<String> args = new ArrayList<>(List.of("--release", Integer.toString(release), "-proc:none",
                                                          "-nowarn", "-d", root.toString()));
        for (Map.Entry<String, String> e : sources.entrySet()) {
            final Path file = src.resolve(e.getKey());
            Files.createDirectories(file.getParent());
            Files.writeString(file, e.getValue(), StandardCharsets.UTF_8);
            args.add(file.toString());
        }
        final JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        final ByteArrayOutputStream err = new ByteArrayOutputStream();
        final int status = javac.run(null, err, err, args.toArray(new String[0]));
        assertTrue(status == 0, "the fixture compiles: " + err.toString(StandardCharsets.UTF_8));
    }

    // Removes the class files of `binaryNames` (p/q/C, each with its nested classes).
    static void remove(Path root, String... binaryNames) throws IOException {
        for (String name : binaryNames) {
            final Path file = root.resolve(name + ".class");
            final String simple = file.getFileName().toString().replace(".class", "");
            try (Stream<Path> files = Files.list(file.getParent())) {
                for (Path f : (Iterable<Path>) files::iterator) {
                    final String n = f.getFileName().toString();
                    if (n.equals(simple + ".class") || n.startsWith(simple + "$")) Files.delete(f);
                }
            }
        }
    }

    // Copies the tree `from` to `to`.
    static void copy(Path from, Path to) throws IOException {
        try (Stream<Path> files = Files.walk(from)) {
            for (Path f : (Iterable<Path>) files::iterator) {
                final Path target = to.resolve(from.relativize(f).toString());
                if (Files.isDirectory(f)) Files.createDirectories(target);
                else Files.copy(f, target);
            }
        }
    }
}
