package brindle.jad.cfr;

import brindle.jad.ClassName;
import brindle.jad.Engine;
import brindle.jad.JdkClassBytes;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import java.util.Map;
import org.benf.cfr.reader.api.CfrDriver;
import org.benf.cfr.reader.api.ClassFileSource;
import org.benf.cfr.reader.api.OutputSinkFactory;
import org.benf.cfr.reader.api.SinkReturns;
import org.benf.cfr.reader.bytecode.analysis.parse.utils.Pair;

// CFR for one class file at a time, as its command line runs without options. It reads the
// class file, its nested classes beside it, the class files below the folder its package starts
// in and the running JDK's classes, each only when it asks for it, and nothing else: not the
// working folder, which a cold run and the service do not share. Loaded once per decompiler by
// an EngineLoader of its own: CFR keeps state in static fields.
public final class CfrEngine implements Engine {
    private static final long MAX_CLASS_FILE = 256L << 20;

    // What CFR writes where it could not decompile a method, or a class.
    private static final String[] GAPS = {
        "This method has failed to decompile", "Decompilation failed", "Unable to fully structure code",
        "Exception decompiling",
    };

    @Override
    public Result decompile(String classFile, String workingFolder) throws IOException {
        final File file = new File(classFile).getAbsoluteFile();
        final ClassFiles source = new ClassFiles(file);
        final byte[] bytes;
        try {
            bytes = source.readAt(file);
        } catch (IOException e) {
            return new Result(NO_SOURCE, e.getMessage(), false, source.read);
        }
        final String name = ClassName.of(bytes);
        if (name == null) return new Result(NO_SOURCE, "not a class file", false, source.read);
        source.name = name;

        final Output output = new Output(name);
        final CfrDriver cfr = new CfrDriver.Builder()
                .withClassFileSource(source)
                .withOutputSink(output)
                .withOptions(Map.of())
                .build();
        cfr.analyse(List.of(file.getPath()));
        if (output.source == null || output.source.isBlank()) {
            return new Result(NO_SOURCE, "CFR wrote no source for " + name
                    + (output.problems.isEmpty() ? "" : ": " + output.problems.get(0)), false, source.read);
        }
        boolean partial = false;
        for (String gap : GAPS) partial |= output.source.contains(gap);
        return new Result(SOURCE, output.source, false, source.read, partial);
    }

    // The class files CFR may read, each noted as it is read: the one given, and by internal
    // name those below its package's folders (its nested classes among them) and the JDK's.
    private static final class ClassFiles implements ClassFileSource {
        private final File given;
        final List<File> read = new ArrayList<>();
        String name;  // the class's internal name, once read

        ClassFiles(File given) {
            this.given = given;
        }

        @Override
        public void informAnalysisRelativePathDetail(String usePath, String classFilePath) {}

        @Override
        public Collection<String> addJar(String jarPath) {
            return List.of();
        }

        @Override
        public String getPossiblyRenamedPath(String path) {
            return path;
        }

        @Override
        public Pair<byte[], String> getClassFileContent(String path) throws IOException {
            if (new File(path).isAbsolute()) {
                if (!new File(path).getAbsoluteFile().equals(given)) throw new IOException("not asked for: " + path);
                return Pair.make(readAt(given), path);
            }
            if (!path.endsWith(".class")) throw new IOException("not a class file: " + path);
            final String wanted = path.substring(0, path.length() - ".class".length());
            final File below = inTree(wanted);
            if (below != null && below.isFile()) return Pair.make(readAt(below), path);
            final byte[] jdk = JdkClassBytes.of(wanted);
            if (jdk != null) return Pair.make(jdk, path);
            throw new IOException("no class " + wanted);
        }

        // Where the class file of `wanted` lies: below the folder the class's package starts in
        // when the given class file sits in its package's folders, else beside it for a class of
        // its own package; null for a name that would lead elsewhere.
        private File inTree(String wanted) {
            if (name == null) return null;
            final String[] parts = wanted.split("/", -1);
            for (String part : parts) {
                if (part.isEmpty() || part.equals(".") || part.equals("..") || part.indexOf('\\') >= 0
                        || part.indexOf(File.separatorChar) >= 0 || part.indexOf(':') >= 0)
                    return null;
            }
            final File folder = given.getParentFile();
            final String[] own = name.split("/");
            File root = folder;
            for (int i = own.length - 2; i >= 0 && root != null; i--) {
                if (!root.getName().equals(own[i])) {
                    root = null;
                    break;
                }
                root = root.getParentFile();
            }
            if (root != null) return new File(root, wanted.replace('/', File.separatorChar) + ".class");
            final int slash = name.lastIndexOf('/');
            final String ownPackage = slash < 0 ? "" : name.substring(0, slash + 1);
            if (!wanted.startsWith(ownPackage) || wanted.indexOf('/', ownPackage.length()) >= 0) return null;
            return new File(folder, wanted.substring(ownPackage.length()) + ".class");
        }

        byte[] readAt(File file) throws IOException {
            if (file.isDirectory()) throw new IOException("is a folder, not a class file");
            if (!file.isFile()) throw new IOException(file.exists() ? "not a regular file" : "cannot open: no such file");
            if (file.length() > MAX_CLASS_FILE) throw new IOException("not a class file (larger than 256 MiB)");
            final byte[] bytes = java.nio.file.Files.readAllBytes(file.toPath());
            read.add(file.getAbsoluteFile());
            return bytes;
        }
    }

    // Keeps the source of the one class asked for, and what CFR says went wrong.
    private static final class Output implements OutputSinkFactory {
        private final String name;
        String source;
        final List<String> problems = new ArrayList<>();

        Output(String name) {
            this.name = name;
        }

        @Override
        public List<SinkClass> getSupportedSinks(SinkType sinkType, Collection<SinkClass> available) {
            if (sinkType == SinkType.JAVA && available.contains(SinkClass.DECOMPILED)) return List.of(SinkClass.DECOMPILED);
            if (sinkType == SinkType.EXCEPTION && available.contains(SinkClass.EXCEPTION_MESSAGE))
                return List.of(SinkClass.EXCEPTION_MESSAGE);
            return List.of(SinkClass.STRING);
        }

        @Override
        @SuppressWarnings("unchecked")
        public <T> Sink<T> getSink(SinkType sinkType, SinkClass sinkClass) {
            if (sinkType == SinkType.JAVA && sinkClass == SinkClass.DECOMPILED) {
                return decompiled -> {
                    final SinkReturns.Decompiled d = (SinkReturns.Decompiled) decompiled;
                    final String qualified = d.getPackageName().isEmpty()
                            ? d.getClassName() : d.getPackageName() + "." + d.getClassName();
                    if (qualified.replace('.', '/').equals(name) || source == null) source = d.getJava();
                };
            }
            if (sinkType == SinkType.EXCEPTION && sinkClass == SinkClass.EXCEPTION_MESSAGE) {
                return message -> problems.add(((SinkReturns.ExceptionMessage) message).getMessage());
            }
            return ignored -> {};
        }
    }
}
