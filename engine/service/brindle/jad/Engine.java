package brindle.jad;

import java.io.File;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

// One decompiler (Procyon, Vineflower) as the service drives it: one class file at a time,
// called by one thread at a time. Each decompiler thread has its own of each: Procyon keeps
// state in static fields and is loaded by an EngineLoader of its own; Vineflower keeps its
// context per thread.
public interface Engine {
    // The kinds of a result, as the protocol numbers them (Answer).
    byte SOURCE = 0;
    byte NO_SOURCE = 1;
    byte COLD = 2;

    // What Procyon finds on this VM's class path (the JDK and the Procyon jars), shared by
    // every decompiler: a class's bytes, or none for a name it does not find there.
    Map<String, byte[]> CLASS_PATH = new ConcurrentHashMap<>();

    // What the decompiler made of one class file, before the service's own finishing.
    final class Result {
        public final byte kind;            // SOURCE, NO_SOURCE or COLD
        public final String text;          // the source, or what the decompiler said instead
        public final boolean packageInfo;  // the class file holds a package's package-info
        public final List<File> read;      // every class file the decompiler read for it
        // A source in which the decompiler marked a method or class it could not decompile.
        public final boolean partial;

        public Result(byte kind, String text, boolean packageInfo, List<File> read, boolean partial) {
            this.kind = kind;
            this.text = text;
            this.packageInfo = packageInfo;
            this.read = read;
            this.partial = partial;
        }

        public Result(byte kind, String text, boolean packageInfo, List<File> read) {
            this(kind, text, packageInfo, read, false);
        }
    }

    // Decompiles `classFile` (an absolute path). With a working folder, the
    // result is COLD when the decompiler would have found a class below it (the
    // service runs in an empty folder); without one, it looks in the
    // process's own working folder, as a cold run does.
    Result decompile(String classFile, String workingFolder) throws Exception;
}
