package brindle.jad;

import java.io.IOException;
import java.io.InputStream;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

// The running JDK's class files, read once for every decompiler of the service (each decompiler
// that keeps state in static fields has a class loader of its own; this class is the service's).
public final class JdkClassBytes {
    private static final byte[] NONE = new byte[0];
    private static final Map<String, byte[]> READ = new ConcurrentHashMap<>();
    // Finds the classes of the JDK's modules and nothing of the service's class path.
    private static final ClassLoader JDK = ClassLoader.getPlatformClassLoader();

    private JdkClassBytes() {}

    // The class file of the JDK's class `internalName` ("java/lang/String"), or null when the JDK
    // has none of that name. The bytes are shared: nobody may change them.
    public static byte[] of(String internalName) {
        final byte[] bytes = READ.computeIfAbsent(internalName, JdkClassBytes::read);
        return bytes == NONE ? null : bytes;
    }

    private static byte[] read(String internalName) {
        try (InputStream in = JDK.getResourceAsStream(internalName + ".class")) {
            return in == null ? NONE : in.readAllBytes();
        } catch (IOException e) {
            return NONE;
        }
    }
}
