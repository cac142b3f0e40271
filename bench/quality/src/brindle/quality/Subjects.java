package brindle.quality;

import java.io.IOException;
import java.io.InputStream;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

// The subjects: four Debian jars, recompiled against their Debian dependencies with the JDK
// running the benchmark, and the two parts of the modern-Java fixture the build compiled,
// recompiled with the JDK that compiled them.
final class Subjects {
    // Subject name: its Debian package.
    static final Map<String, String> JARS = new LinkedHashMap<>();
    static {
        JARS.put("commons-lang3", "libcommons-lang3-java");
        JARS.put("commons-collections4", "libcommons-collections4-java");
        JARS.put("jackson-databind", "libjackson2-databind-java");
        JARS.put("guava", "libguava-java");
    }

    static final List<String> FIXTURE_PARTS = List.of("modern", "modern21");

    static List<String> allNames() {
        final List<String> names = new ArrayList<>(JARS.keySet());
        names.addAll(FIXTURE_PARTS);
        return names;
    }

    private Subjects() {}

    // A Debian jar extracted below `work`; `sample` top-level classes (0: all) with their
    // nested classes.
    static Subject jar(String name, Path work, int sample) throws IOException, InterruptedException {
        final String pkg = JARS.get(name);
        final Path jar = Path.of("/usr/share/java", name + ".jar");
        if (!Files.isRegularFile(jar)) throw new IOException(jar + " is missing (package " + pkg + ")");
        final Path classes = work.resolve(name).resolve("classes");
        extractClassFiles(jar, classes);
        final List<Path> all = Folders.classFilesInWalkOrder(classes);
        final Recompiler.Jdk running = new Recompiler.Jdk(Path.of(System.getProperty("java.home")), null);
        final String version = Commands.output("dpkg-query", "-W", "-f=${Version}", pkg).strip();
        return new Subject(name, name + " " + version, false, classes,
                String.join(":", debianClassPath(pkg)), running, sample(all, sample), all);
    }

    // A part of the fixture as the build describes it in its properties file; null, with the
    // reason in `skipped`, when the build skipped it.
    static Subject fixturePart(String name, Path description, Path work, List<String> skipped)
            throws IOException {
        final Properties parts = new Properties();
        try (Reader in = Files.newBufferedReader(description, StandardCharsets.UTF_8)) {
            parts.load(in);
        }
        final String why = parts.getProperty(name + ".skipped", "");
        if (!why.isEmpty()) {
            skipped.add(name + ": " + why);
            return null;
        }
        final String built = parts.getProperty(name + ".classes");
        if (built == null) throw new IOException(description + " does not describe " + name);
        // A copy, so that the engines read the classes where nothing else changes them.
        final Path classes = work.resolve(name).resolve("classes");
        copyTree(Path.of(built), classes);
        final List<Path> all = Folders.classFilesInWalkOrder(classes);
        final String release = parts.getProperty(name + ".release");
        final Recompiler.Jdk jdk = new Recompiler.Jdk(Path.of(parts.getProperty(name + ".jdk")), release);
        return new Subject(name, name + " (Java " + release + ")", true, classes, classes.toString(), jdk, all, all);
    }

    // An even spread of `count` top-level classes (0: all), each with its nested classes, in
    // the walk's order.
    static List<Path> sample(List<Path> files, int count) {
        final List<Path> top = files.stream().filter(Subject::isTopLevel).toList();
        if (count <= 0 || count >= top.size()) return files;
        final Set<Path> chosen = new LinkedHashSet<>();
        for (Path file : evenSpread(top, count)) chosen.add(file);
        final List<Path> picked = new ArrayList<>();
        for (Path file : files) {
            if (chosen.contains(file) || chosen.contains(outerOf(file))) picked.add(file);
        }
        return picked;
    }

    static <T> List<T> evenSpread(List<T> items, int count) {
        if (count >= items.size()) return items;
        final List<T> picked = new ArrayList<>();
        for (int i = 0; i < count; ++i) picked.add(items.get((int) ((long) i * items.size() / count)));
        return picked;
    }

    // The top-level class file a nested one belongs to: a/B$C$1.class gives a/B.class.
    private static Path outerOf(Path classFile) {
        final String name = classFile.getFileName().toString();
        final int dollar = name.indexOf('$');
        return dollar < 0 ? classFile : classFile.resolveSibling(name.substring(0, dollar) + ".class");
    }

    private static void extractClassFiles(Path jar, Path into) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            for (Enumeration<? extends ZipEntry> entries = zip.entries(); entries.hasMoreElements(); ) {
                final ZipEntry entry = entries.nextElement();
                final String name = entry.getName();
                if (entry.isDirectory() || !name.endsWith(".class") || name.startsWith("META-INF/")) continue;
                final Path target = into.resolve(name).normalize();
                if (!target.startsWith(into)) continue;
                Files.createDirectories(target.getParent());
                try (InputStream in = zip.getInputStream(entry)) {
                    Files.copy(in, target);
                }
            }
        }
    }

    private static void copyTree(Path from, Path to) throws IOException {
        if (!Files.isDirectory(from)) throw new IOException(from + " is missing: build the fixture first");
        try (var all = Files.walk(from)) {
            for (Path path : all.toList()) {
                final Path target = to.resolve(from.relativize(path).toString());
                if (Files.isDirectory(path)) Files.createDirectories(target);
                else Files.copy(path, target);
            }
        }
    }

    // A package's jars and those of the lib*-java packages it depends on, recursively.
    static List<String> debianClassPath(String pkg) throws IOException, InterruptedException {
        final Set<String> seen = new LinkedHashSet<>();
        final Set<String> jars = new LinkedHashSet<>();
        visit(pkg, seen, jars);
        return new ArrayList<>(jars);
    }

    private static void visit(String pkg, Set<String> seen, Set<String> jars)
            throws IOException, InterruptedException {
        if (!seen.add(pkg)) return;
        final Commands.Result listed = Commands.run("dpkg", "-L", pkg);
        if (listed.status() != 0) return;
        for (String file : listed.stdout().split("\n")) {
            if (file.matches("/usr/share/java/[^/]+\\.jar") && Files.exists(Path.of(file)))
                jars.add(Path.of(file).toRealPath().toString());
        }
        final String depends = Commands.output("dpkg-query", "-W", "-f=${Depends}", pkg);
        for (String part : depends.split(",")) {
            final String dep = part.strip().split("[\\s|(]", 2)[0];
            if (dep.matches("lib.*-java")) visit(dep, seen, jars);
        }
    }
}
