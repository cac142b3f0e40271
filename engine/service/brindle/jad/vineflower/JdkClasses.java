package brindle.jad.vineflower;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import org.jetbrains.java.decompiler.main.extern.IContextSource;

// The running JDK's classes, as a library Vineflower reads a class from only when it asks for
// one. Their bytes are read once for every decompiler of the service; Vineflower's own
// alternative lists every class of the runtime for each class file it is given.
final class JdkClasses implements IContextSource {
    private static final byte[] NONE = new byte[0];
    private static final Map<String, byte[]> READ = new ConcurrentHashMap<>();
    // Finds the classes of the JDK's modules and nothing of the service's class path.
    private static final ClassLoader JDK = ClassLoader.getPlatformClassLoader();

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
        final byte[] bytes = READ.computeIfAbsent(className, JdkClasses::read);
        return bytes == NONE ? null : bytes;
    }

    @Override
    public InputStream getInputStream(String resource) {
        if (!resource.endsWith(CLASS_SUFFIX)) return null;
        final byte[] bytes = getClassBytes(resource.substring(0, resource.length() - CLASS_SUFFIX.length()));
        return bytes == null ? null : new ByteArrayInputStream(bytes);
    }

    private static byte[] read(String className) {
        try (InputStream in = JDK.getResourceAsStream(className + CLASS_SUFFIX)) {
            return in == null ? NONE : in.readAllBytes();
        } catch (IOException e) {
            return NONE;
        }
    }
}
