package brindle.jad.check;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

// One check's source and what it is compiled against, as the compilers see it: the package
// tree without the class's own class files (the source must stand alone), read only where a
// compiler asks. Used on the checking thread alone.
final class Unit {
    // Raised inside a compiler's calls back to us once the check has been given up.
    static final class Cancelled extends RuntimeException {
        private static final long serialVersionUID = 1L;

        Cancelled() {
            super("the check was given up", null, false, false);
        }
    }

    final String className;    // p/q/Outer
    final String packageName;  // p/q
    final String simpleName;   // Outer
    final String source;
    final PackageTree tree;
    final int sourceLevel;     // the Java release to compile as
    final int release;         // the class file's own release (0 when it is not known)
    final Set<String> own;     // the class's binary names in its folder: itself and its nested classes
    final Map<String, ClassFacts> ownFacts;
    private final long deadline;  // System.nanoTime()
    private volatile boolean cancelled;
    // The tree's class files a compiler read, and all read for the check, in order.
    private final Set<String> opened = new LinkedHashSet<>();
    private final Set<String> read = new LinkedHashSet<>();

    Unit(String className, String source, PackageTree tree, int lowest, int newest, long deadline) {
        this.className = className.replace('.', '/');
        this.packageName = PackageTree.packageOf(this.className);
        this.simpleName = PackageTree.simpleOf(this.className);
        this.source = source;
        this.tree = tree;
        this.deadline = deadline;
        final Set<String> names = new LinkedHashSet<>();
        for (String name : tree.classNames(packageName)) {
            if (name.equals(this.className) || name.startsWith(this.className + '$')) names.add(name);
        }
        names.add(this.className);
        this.own = Set.copyOf(names);
        final Map<String, ClassFacts> facts = new LinkedHashMap<>();
        for (String name : names) {
            try {
                facts.put(name, ClassFacts.read(readForFacts(name)));
            } catch (IOException | ClassFacts.FormatException e) {
                // Names it would have given are not known: a missing type it names counts as the engine's.
            }
        }
        this.ownFacts = Collections.unmodifiableMap(facts);
        final ClassFacts self = facts.get(this.className);
        this.release = self == null ? 0 : self.major - 44;
        this.sourceLevel = Math.max(lowest, Math.min(newest, release == 0 ? newest : release));
    }

    void cancel() {
        cancelled = true;
    }

    // Throws Cancelled once the check is given up or its time is over; the compilers call
    // back often enough (for every class they look up) for this to end them soon after.
    void checkpoint() {
        if (cancelled || System.nanoTime() - deadline > 0) {
            cancelled = true;
            throw new Cancelled();
        }
    }

    boolean cancelled() {
        return cancelled;
    }

    // The class files of a package that a compiler may use: all but the class's own.
    List<String> classNames(String pkg) {
        checkpoint();
        final List<String> names = tree.classNames(pkg);
        if (pkg.equals(packageName)) names.removeIf(own::contains);
        return names;
    }

    boolean hasClass(String binaryName) {
        checkpoint();
        return !own.contains(binaryName) && tree.hasClass(binaryName);
    }

    boolean hasPackage(String pkg) {
        checkpoint();
        return tree.hasPackage(pkg);
    }

    // A class file's bytes for a compiler; never one of the class's own.
    byte[] read(String binaryName) throws IOException {
        checkpoint();
        if (own.contains(binaryName)) throw new IOException(binaryName + " is the checked class's own");
        opened.add(binaryName);
        read.add(binaryName);
        return tree.read(binaryName);
    }

    // A class file's bytes for what the check itself learns from class files.
    byte[] readForFacts(String binaryName) throws IOException {
        read.add(binaryName);
        return tree.read(binaryName);
    }

    List<String> opened() {
        return List.copyOf(opened);
    }

    // Every class file of the tree read for the check: the verdict holds while they are unchanged.
    List<Path> readFiles() {
        final List<Path> files = new ArrayList<>(read.size());
        for (String name : read) files.add(tree.file(name));
        return files;
    }

    // Whether the type is nowhere a compiler could find it: not the class's own, not in the
    // tree, not in the JDK.
    boolean missing(String binaryName) {
        return !own.contains(binaryName) && !tree.hasClass(binaryName) && !Jdk.hasClass(binaryName);
    }
}
