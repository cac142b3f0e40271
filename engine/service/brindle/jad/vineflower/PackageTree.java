package brindle.jad.vineflower;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.util.List;
import org.jetbrains.java.decompiler.main.extern.IContextSource;

// The class files below the folder a class's package starts in (an extracted jar's tree), as a
// library Vineflower reads a class from only when it asks for one. Every file read is noted:
// the source depends on it.
final class PackageTree implements IContextSource {
    private final File root;
    private final List<File> read;

    PackageTree(File root, List<File> read) {
        this.root = root;
        this.read = read;
    }

    @Override
    public String getName() {
        return root.getPath();
    }

    @Override
    public boolean isLazy() {
        return true;
    }

    @Override
    public Entries getEntries() {
        return Entries.EMPTY;
    }

    @Override
    public byte[] getClassBytes(String className) throws IOException {
        final String[] parts = className.split("/", -1);
        // Plain names only: nothing may lead outside the tree.
        for (String part : parts) {
            if (part.isEmpty() || part.equals(".") || part.equals("..") || part.indexOf('\\') >= 0
                    || part.indexOf(File.separatorChar) >= 0 || part.indexOf(':') >= 0)
                return null;
        }
        final File file = new File(root, className.replace('/', File.separatorChar) + CLASS_SUFFIX);
        if (!file.isFile() || file.length() > VineflowerEngine.MAX_CLASS_FILE) return null;
        read.add(file.getAbsoluteFile());
        try {
            return Files.readAllBytes(file.toPath());
        } catch (IOException e) {
            return null;
        }
    }

    @Override
    public InputStream getInputStream(String resource) throws IOException {
        if (!resource.endsWith(CLASS_SUFFIX)) return null;
        final byte[] bytes = getClassBytes(resource.substring(0, resource.length() - CLASS_SUFFIX.length()));
        return bytes == null ? null : new ByteArrayInputStream(bytes);
    }
}
