package brindle.jad.vineflower;

import brindle.jad.JdkClassBytes;
import java.io.ByteArrayInputStream;
import java.io.InputStream;
import org.jetbrains.java.decompiler.main.extern.IContextSource;

// The running JDK's classes, as a library Vineflower reads a class from only when it asks for
// one. Their bytes are read once for every decompiler of the service; Vineflower's own
// alternative lists every class of the runtime for each class file it is given.
final class JdkClasses implements IContextSource {
    @Override
    public String getName() {
        return "the Java runtime";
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
    public byte[] getClassBytes(String className) {
        return JdkClassBytes.of(className);
    }

    @Override
    public InputStream getInputStream(String resource) {
        if (!resource.endsWith(CLASS_SUFFIX)) return null;
        final byte[] bytes = getClassBytes(resource.substring(0, resource.length() - CLASS_SUFFIX.length()));
        return bytes == null ? null : new ByteArrayInputStream(bytes);
    }
}
