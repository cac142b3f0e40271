package brindle.quality;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Locale;
import java.util.stream.Stream;

// The file operations the benchmark needs more than once.
final class Folders {
    private Folders() {}

    // The class files below `root`, relative to it, in the order a Brindle batch meets them:
    // each folder in the order it lists its entries (readdir's), a subfolder walked the moment
    // it is met.
    static List<Path> classFilesInWalkOrder(Path root) throws IOException {
        final List<Path> found = new ArrayList<>();
        walk(root, root, found);
        return found;
    }

    private static void walk(Path root, Path folder, List<Path> found) throws IOException {
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder)) {
            for (Path entry : entries) {
                if (Files.isDirectory(entry, LinkOption.NOFOLLOW_LINKS)) {
                    walk(root, entry, found);
                } else if (entry.getFileName().toString().toLowerCase(Locale.ROOT).endsWith(".class")
                        && Files.isRegularFile(entry)) {
                    found.add(root.relativize(entry));
                }
            }
        }
    }

    static void deleteTree(Path root) throws IOException {
        if (!Files.exists(root, LinkOption.NOFOLLOW_LINKS)) return;
        try (Stream<Path> all = Files.walk(root)) {
            for (Path path : all.sorted(Comparator.reverseOrder()).toList()) Files.delete(path);
        }
    }

    static boolean sameBytes(Path a, Path b) throws IOException {
        return Files.mismatch(a, b) == -1;
    }
}
