package brindle.jad.check;

import java.io.File;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

// The class files a checked source is compiled against beside the JDK: the folder a class's
// package starts in, with every class file below it. Nothing is read until a compiler asks for
// a class by name, and a folder is listed only when a compiler looks into its package.
//
// A class file whose folder does not end in its package's folders (a class file copied
// somewhere alone) gives a tree of that folder alone, taken as the class's package.
public final class PackageTree {
    private final Path root;          // null for a folder taken as one package
    private final String onlyPackage; // that package, with '/'
    private final Path onlyFolder;

    private PackageTree(Path root, String onlyPackage, Path onlyFolder) {
        this.root = root;
        this.onlyPackage = onlyPackage;
        this.onlyFolder = onlyFolder;
    }

    // The tree that starts in `root`: package p/q is the folder root/p/q.
    public static PackageTree at(Path root) {
        return new PackageTree(root.toAbsolutePath().normalize(), null, null);
    }

    // The tree of the class in `classFile` whose binary name is `className` (p/q/Outer, or
    // p.q.Outer): the folder above the package's folders, or where the class file's folder
    // is not inside them, that folder as the package.
    public static PackageTree around(Path classFile, String className) {
        final String name = className.replace('.', '/');
        final Path folder = classFile.toAbsolutePath().normalize().getParent();
        final int slash = name.lastIndexOf('/');
        final String pkg = slash < 0 ? "" : name.substring(0, slash);
        Path root = folder;
        if (!pkg.isEmpty()) {
            final String[] parts = pkg.split("/");
            for (int i = parts.length - 1; i >= 0 && root != null; i--) {
                root = root.getFileName() != null && root.getFileName().toString().equals(parts[i]) ? root.getParent()
                                                                                                 : null;
            }
        }
        return root != null ? new PackageTree(root, null, null) : new PackageTree(null, pkg, folder);
    }

    // The folder of a package (p/q), or null when the tree cannot hold it.
    Path folder(String pkg) {
        if (root == null) return pkg.equals(onlyPackage) ? onlyFolder : null;
        return pkg.isEmpty() ? root : root.resolve(pkg.replace('/', File.separatorChar));
    }

    @Override
    public String toString() {
        return root != null ? root.toString() : onlyFolder + " (as package " + onlyPackage + ")";
    }

    static String packageOf(String binaryName) {
        final int slash = binaryName.lastIndexOf('/');
        return slash < 0 ? "" : binaryName.substring(0, slash);
    }

    static String simpleOf(String binaryName) {
        return binaryName.substring(binaryName.lastIndexOf('/') + 1);
    }

    // The class file of a binary name, or null where the tree has no folder for its package.
    Path file(String binaryName) {
        final Path folder = folder(packageOf(binaryName));
        return folder == null ? null : folder.resolve(simpleOf(binaryName) + ".class");
    }

    boolean hasClass(String binaryName) {
        final Path file = file(binaryName);
        return file != null && Files.isRegularFile(file);
    }

    boolean hasPackage(String pkg) {
        final Path folder = folder(pkg);
        return folder != null && Files.isDirectory(folder);
    }

    // The binary names of the class files in one package, in the folder's order; empty when
    // there is no such folder. Only names are read.
    List<String> classNames(String pkg) {
        final Path folder = folder(pkg);
        final List<String> names = new ArrayList<>();
        if (folder == null) return names;
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder, "*.class")) {
            for (Path entry : entries) {
                final String file = entry.getFileName().toString();
                final String simple = file.substring(0, file.length() - ".class".length());
                if (simple.isEmpty() || simple.indexOf('\uFFFD') >= 0) continue;
                names.add(pkg.isEmpty() ? simple : pkg + '/' + simple);
            }
        } catch (IOException | RuntimeException e) {
            // A folder that cannot be listed holds nothing the compiler can use.
        }
        return names;
    }

    byte[] read(String binaryName) throws IOException {
        final Path file = file(binaryName);
        if (file == null) throw new IOException("no folder for " + binaryName);
        return Files.readAllBytes(file);
    }
}
