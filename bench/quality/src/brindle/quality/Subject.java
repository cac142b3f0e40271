package brindle.quality;

import java.nio.file.Path;
import java.util.List;

// One body of class files the engines decompile: a Debian jar extracted into a folder, or a
// part of the modern-Java fixture. `files` are the class files a batch decompiles (relative to
// `classes`, in the walk's order; a sample's top-level classes with their nested ones), of
// `allFiles` there are.
record Subject(String name, String title, boolean fixture, Path classes, String classPath,
               Recompiler.Jdk jdk, List<Path> files, List<Path> allFiles) {
    static boolean isTopLevel(Path classFile) {
        return !classFile.getFileName().toString().contains("$");
    }

    static boolean isPackageInfo(Path classFile) {
        return classFile.getFileName().toString().equals("package-info.class");
    }

    // The source jad writes for a class file, named after the class: Foo.class gives Foo.java.
    static Path sourceOf(Path out, Path classFile) {
        final String name = classFile.getFileName().toString();
        return out.resolve(classFile).resolveSibling(name.substring(0, name.length() - ".class".length()) + ".java");
    }

    // The name a reader knows the class by: demo/modern/Shapes.class gives demo.modern.Shapes.
    static String className(Path classFile) {
        final String path = classFile.toString();
        return path.substring(0, path.length() - ".class".length()).replace('/', '.');
    }

    List<Path> topLevel() {
        return files.stream().filter(Subject::isTopLevel).toList();
    }

    boolean sampled() {
        return files.size() < allFiles.size();
    }
}
