package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.nio.file.Path;
import org.junit.jupiter.api.Test;

// Where a class's package tree starts: the folder above its package's folders, or where the
// class file lies elsewhere, its folder as the package.
class PackageTreeTest {
    private static final Path ROOT = Path.of("/work/classes").toAbsolutePath();

    @Test
    void aClassFileInItsPackagesFoldersGivesTheFolderAboveThem() {
        final PackageTree tree = PackageTree.around(ROOT.resolve("p/q/Outer.class"), "p/q/Outer");
        assertEquals(ROOT.resolve("p/q"), tree.folder("p/q"));
        assertEquals(ROOT.resolve("r"), tree.folder("r"));
        assertEquals(ROOT, tree.folder(""));
        assertEquals(ROOT.resolve("p/q/Outer$Inner.class"), tree.file("p/q/Outer$Inner"));
        final PackageTree dotted = PackageTree.around(ROOT.resolve("p/q/Outer.class"), "p.q.Outer");
        assertEquals(ROOT.resolve("p/q"), dotted.folder("p/q"));
    }

    @Test
    void aClassFileElsewhereGivesItsFolderAsItsPackageAlone() {
        final PackageTree tree = PackageTree.around(ROOT.resolve("copies/Outer.class"), "p/q/Outer");
        assertEquals(ROOT.resolve("copies"), tree.folder("p/q"));
        assertNull(tree.folder("p"));
        assertNull(tree.file("r/Other"));
        // The unnamed package starts in the class file's folder.
        assertEquals(ROOT.resolve("copies"), PackageTree.around(ROOT.resolve("copies/A.class"), "A").folder(""));
    }
}
