package brindle.jad.check;

import java.io.IOException;
import java.net.URI;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

// The running JDK's classes, as its run-time image (jrt:/) holds them: what a source is
// compiled against beside its package tree. Shared by every checker; safe on any thread.
final class Jdk {
    private Jdk() {}

    private static final FileSystem JRT = FileSystems.getFileSystem(URI.create("jrt:/"));
    // The modules that hold each package (p/q), looked up once.
    private static final ConcurrentHashMap<String, List<String>> MODULES = new ConcurrentHashMap<>();

    private static List<String> modules(String pkg) {
        return MODULES.computeIfAbsent(pkg, p -> {
            final List<String> found = new ArrayList<>(1);
            if (p.isEmpty()) return found;
            final Path folder = JRT.getPath("/packages", p.replace('/', '.'));
            if (!Files.isDirectory(folder)) return found;
            try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder)) {
                for (Path entry : entries) found.add(entry.getFileName().toString());
            } catch (IOException | RuntimeException e) {
                // An image that cannot be listed here holds no such package.
            }
            return List.copyOf(found);
        });
    }

    static boolean hasPackage(String pkg) {
        return !modules(pkg).isEmpty();
    }

    // Every package of the image and every name above one (java, java/util for java/util/function):
    // a qualified name may pass through them.
    private static final class Prefixes {
        static final Set<String> ALL = read();

        private static Set<String> read() {
            final Set<String> all = new HashSet<>();
            try (DirectoryStream<Path> entries = Files.newDirectoryStream(JRT.getPath("/packages"))) {
                for (Path entry : entries) {
                    String pkg = entry.getFileName().toString().replace('.', '/');
                    while (all.add(pkg) && pkg.lastIndexOf('/') > 0) pkg = pkg.substring(0, pkg.lastIndexOf('/'));
                }
            } catch (IOException | RuntimeException e) {
                // An image that cannot be listed has no packages to offer.
            }
            return Set.copyOf(all);
        }
    }

    static boolean hasPackageOrParent(String pkg) {
        return Prefixes.ALL.contains(pkg);
    }

    // The class file of a binary name (p/q/C), or null when the JDK has none.
    static Path file(String binaryName) {
        for (String module : modules(PackageTree.packageOf(binaryName))) {
            final Path file = JRT.getPath("/modules", module, binaryName + ".class");
            if (Files.isRegularFile(file)) return file;
        }
        return null;
    }

    static boolean hasClass(String binaryName) {
        return file(binaryName) != null;
    }
}
