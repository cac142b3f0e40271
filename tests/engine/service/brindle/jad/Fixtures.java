package brindle.jad;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.zip.ZipFile;
import javax.tools.ToolProvider;

// Class files the tests compile from small sources, in a folder removed afterwards.
public final class Fixtures {
    private static final Pattern PACKAGE = Pattern.compile("^package ([\\w.]+);", Pattern.MULTILINE);
    private static final Pattern TYPE =
            Pattern.compile("(?:class|interface|record|enum) (\\w+)");

    // Java 21: a method Vineflower marks as not decompiled, and Procyon writes with its helper.
    public static final String PATTERNS = "package demo.j21;\n"
            + "public final class Patterns {\n"
            + "    public sealed interface Expr permits Num, Add, Mul {}\n"
            + "    public record Num(int value) implements Expr {}\n"
            + "    public record Add(Expr left, Expr right) implements Expr {}\n"
            + "    public record Mul(Expr left, Expr right) implements Expr {}\n"
            + "    public record Point(int x, int y) {}\n"
            + "    public static int eval(Expr e) {\n"
            + "        return switch (e) {\n"
            + "            case Num n -> n.value();\n"
            + "            case Add(Expr l, Expr r) -> eval(l) + eval(r);\n"
            + "            case Mul(Num(int a), Num(int b)) -> a * b;\n"
            + "            case Mul(Expr l, Expr r) -> eval(l) * eval(r);\n"
            + "        };\n"
            + "    }\n"
            + "    public static String describe(Object o) {\n"
            + "        return switch (o) {\n"
            + "            case null -> \"nothing\";\n"
            + "            case Integer i when i > 100 -> \"a large number \" + i;\n"
            + "            case String s -> \"a text of \" + s.length();\n"
            + "            case Point(int x, int y) when x == y -> \"a point on the diagonal\";\n"
            + "            case Point p -> \"a point \" + p.x() + \",\" + p.y();\n"
            + "            default -> \"something else\";\n"
            + "        };\n"
            + "    }\n"
            + "}\n";

    private Fixtures() {}

    // A class of Debian's jackson-databind (libjackson2-databind-java) whose instanceof and cast
    // Vineflower folds into a pattern, whose variable the method then uses where the pattern
    // does not reach.
    public static final String JSON_MAPPING_EXCEPTION = "com/fasterxml/jackson/databind/JsonMappingException.class";

    // The bytes of a class file of Debian's jackson-databind jar; the test is skipped without it.
    public static byte[] jacksonClass(String entry) throws IOException {
        final Path jar = Path.of("/usr/share/java/jackson-databind.jar");
        assumeTrue(Files.isRegularFile(jar), "no " + jar + " (Debian's libjackson2-databind-java)");
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            return zip.getInputStream(zip.getEntry(entry)).readAllBytes();
        }
    }

    public static Path folder(String name) throws IOException {
        return Files.createTempDirectory("brindle-" + name);
    }

    // Compiles `sources` into `classes` (each written to its package's folder below
    // classes/../src), with the class files already in `classes` on the class path.
    public static void compile(Path classes, String... sources) throws IOException {
        compileWith(null, "17", classes, sources);
    }

    // The same with the javac program `javac` (a newer JDK's) at `release`.
    public static void compileWith(String javac, String release, Path classes, String... sources)
            throws IOException {
        Files.createDirectories(classes);
        final List<String> args =
                new ArrayList<>(List.of("--release", release, "-d", classes.toString(), "-cp", classes.toString()));
        final Path src = Files.createTempDirectory(classes.getParent(), "src");
        for (String source : sources) {
            final Matcher pkg = PACKAGE.matcher(source);
            final Matcher type = TYPE.matcher(source);
            if (!type.find()) throw new IllegalArgumentException("no type in " + source);
            Path folder = src;
            if (pkg.find()) folder = src.resolve(pkg.group(1).replace('.', File.separatorChar));
            Files.createDirectories(folder);
            final Path file = folder.resolve(type.group(1) + ".java");
            Files.writeString(file, source);
            args.add(file.toString());
        }
        if (javac == null) {
            assertEquals(0, ToolProvider.getSystemJavaCompiler().run(null, null, null, args.toArray(new String[0])));
            return;
        }
        final List<String> command = new ArrayList<>(List.of(javac, "-J-XX:-UsePerfData"));
        command.addAll(args);
        try {
            final Process process = new ProcessBuilder(command).inheritIO().start();
            assertEquals(0, process.waitFor(), String.join(" ", command));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IOException(e);
        }
    }

    // A JDK 21 or later's javac, when the build found one; else null.
    public static String javac21() {
        final String javac = System.getProperty("brindle.test.javac21", "");
        return javac.isEmpty() ? null : javac;
    }

    public static void remove(Path folder) throws IOException {
        if (folder == null) return;
        try (var files = Files.walk(folder)) {
            files.sorted(Collections.reverseOrder()).map(Path::toFile).forEach(File::delete);
        }
    }
}
