package brindle.jad.vineflower;

import brindle.jad.ClassName;
import brindle.jad.Engine;
import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.jar.Manifest;
import java.util.regex.Pattern;
import org.jetbrains.java.decompiler.main.decompiler.BaseDecompiler;
import org.jetbrains.java.decompiler.main.extern.IContextSource;
import org.jetbrains.java.decompiler.main.extern.IFernflowerLogger;
import org.jetbrains.java.decompiler.main.extern.IResultSaver;

// Vineflower for one class file at a time: the class with the nested classes beside it
// (`Outer$*.class`) goes in, the class's whole source comes out, nested classes folded in. As
// libraries it reads, only when it asks for them, the class files below the folder the class's
// package starts in (when the class file sits in its package's folders, as in an extracted
// jar) and the running JDK's classes: Vineflower writes better source when it knows the types a
// class uses. A new Vineflower for every class file, on the decompiler's own thread (its
// context is per thread); nothing is kept from one class file to the next but the JDK's bytes.
public final class VineflowerEngine implements Engine {
    static final long MAX_CLASS_FILE = 256L << 20;

    // Vineflower's settings beside its defaults, by their long names. Its own worker threads
    // are not wanted: the service has decompilers of its own. The JDK comes from JdkClasses.
    private static final Map<String, Object> OPTIONS = Map.of(
            "thread-count", "1",
            "indent-string", "    ",
            "include-runtime", "0",
            "log-level", "warn");

    // What Vineflower writes or logs where it could not decompile a method or a class.
    private static final Pattern NOT_DECOMPILED =
            Pattern.compile("couldn't be (fully )?decompiled|unable to decompile", Pattern.CASE_INSENSITIVE);
    private static final String MARK = "$VF: Couldn't be decompiled";

    private final Map<String, Object> options;

    public VineflowerEngine() {
        this(Map.of());
    }

    // With some of Vineflower's settings other than the service's (the benchmark that measures
    // what each one gives).
    public VineflowerEngine(Map<String, ?> changed) {
        final Map<String, Object> merged = new LinkedHashMap<>(OPTIONS);
        merged.putAll(changed);
        this.options = Map.copyOf(merged);
    }

    @Override
    public Result decompile(String classFile, String workingFolder) throws IOException {
        final List<File> read = new ArrayList<>();
        final File file = new File(classFile);
        final byte[] bytes;
        try {
            bytes = readClassFile(file);
        } catch (IOException e) {
            return failed(e.getMessage(), read);
        }
        read.add(file.getAbsoluteFile());
        final String name = ClassName.of(bytes);
        if (name == null) return failed("not a class file", read);
        final Map<String, byte[]> classes = new LinkedHashMap<>();
        classes.put(name, bytes);
        nestedClasses(file, name, classes, read);

        final Log log = new Log();
        final Output output = new Output(name);
        final BaseDecompiler vineflower = new BaseDecompiler(NO_FILES, options, log);
        vineflower.addSource(new OwnClasses(name, classes, output));
        final File root = packageRoot(file, name);
        if (root != null) vineflower.addLibrary(new PackageTree(root, read));
        vineflower.addLibrary(new JdkClasses());
        vineflower.decompileContext();

        final String source = output.source;
        if (source == null || source.isBlank()) {
            return failed("Vineflower wrote no source for " + name
                    + (log.problems.isEmpty() ? "" : ": " + log.problems.get(0)), read);
        }
        final boolean partial = log.notDecompiled || source.contains(MARK);
        return new Result(SOURCE, source, false, read, partial);
    }

    private static Result failed(String why, List<File> read) {
        return new Result(NO_SOURCE, oneLine(why), false, read);
    }

    private static String oneLine(String text) {
        final String line = String.valueOf(text).replaceAll("\\s+", " ").trim();
        return line.length() > 300 ? line.substring(0, 300) + "..." : line;
    }

    private static byte[] readClassFile(File file) throws IOException {
        if (file.isDirectory()) throw new IOException("is a folder, not a class file");
        if (!file.isFile()) throw new IOException(file.exists() ? "not a regular file" : "cannot open: no such file");
        if (file.length() > MAX_CLASS_FILE) throw new IOException("not a class file (larger than 256 MiB)");
        return Files.readAllBytes(file.toPath());
    }

    // The class files beside `file` whose class is nested in `name` (at any depth), in the
    // order of their names. A file that only looks like one by its name is left out.
    private static void nestedClasses(File file, String name, Map<String, byte[]> classes, List<File> read) {
        final File folder = file.getAbsoluteFile().getParentFile();
        final String[] names = folder == null ? null : folder.list();
        if (names == null) return;
        Arrays.sort(names);
        final String prefix = name.substring(name.lastIndexOf('/') + 1) + "$";
        for (String entry : names) {
            if (!entry.startsWith(prefix) || !entry.endsWith(".class")) continue;
            final File nested = new File(folder, entry);
            try {
                final byte[] bytes = readClassFile(nested);
                final String nestedName = ClassName.of(bytes);
                if (nestedName == null || !nestedName.startsWith(name + "$") || classes.containsKey(nestedName))
                    continue;
                classes.put(nestedName, bytes);
                read.add(nested.getAbsoluteFile());
            } catch (IOException e) {
                // Not a readable class file: Vineflower goes on without it.
            }
        }
    }

    // The folder the package of class `name` starts in, when the class file at `file` sits in
    // its package's folders; else null.
    private static File packageRoot(File file, String name) {
        File folder = file.getAbsoluteFile().getParentFile();
        final String[] packages = name.split("/");
        for (int i = packages.length - 2; i >= 0 && folder != null; i--) {
            if (!folder.getName().equals(packages[i])) return null;
            folder = folder.getParentFile();
        }
        return folder;
    }

    // The class and its nested classes, the source Vineflower decompiles; its output is the
    // source of the class itself.
    private static final class OwnClasses implements IContextSource {
        private final String name;
        private final Map<String, byte[]> classes;
        private final Output output;

        OwnClasses(String name, Map<String, byte[]> classes, Output output) {
            this.name = name;
            this.classes = classes;
            this.output = output;
        }

        @Override
        public String getName() {
            return name;
        }

        @Override
        public Entries getEntries() {
            final List<Entry> entries = new ArrayList<>();
            for (String className : classes.keySet()) entries.add(Entry.atBase(className));
            return new Entries(entries, List.of(), List.of());
        }

        @Override
        public InputStream getInputStream(String resource) {
            if (!resource.endsWith(CLASS_SUFFIX)) return null;
            final byte[] bytes = classes.get(resource.substring(0, resource.length() - CLASS_SUFFIX.length()));
            return bytes == null ? null : new ByteArrayInputStream(bytes);
        }

        @Override
        public IOutputSink createOutputSink(IResultSaver saver) {
            return output;
        }
    }

    // Keeps the source of the one class asked for.
    private static final class Output implements IContextSource.IOutputSink {
        private final String name;
        String source;

        Output(String name) {
            this.name = name;
        }

        @Override
        public void begin() {}

        @Override
        public void acceptClass(String qualifiedName, String fileName, String content, int[] mapping) {
            if (qualifiedName.equals(name)) source = content;
        }

        @Override
        public void acceptDirectory(String directory) {}

        @Override
        public void acceptOther(String path) {}

        @Override
        public void close() {}
    }

    // Vineflower's warnings and errors for one class file.
    private static final class Log extends IFernflowerLogger {
        final List<String> problems = new ArrayList<>();
        boolean notDecompiled;

        @Override
        public void writeMessage(String message, Severity severity) {
            writeMessage(message, severity, null);
        }

        @Override
        public void writeMessage(String message, Severity severity, Throwable t) {
            if (severity != Severity.WARN && severity != Severity.ERROR) return;
            final String text = t == null ? String.valueOf(message) : message + ": " + t;
            if (NOT_DECOMPILED.matcher(text).find()) notDecompiled = true;
            problems.add(text);
        }
    }

    // Vineflower writes through the output sinks of its sources; nothing reaches a file.
    private static final IResultSaver NO_FILES = new IResultSaver() {
        @Override
        public void saveFolder(String path) {}

        @Override
        public void copyFile(String source, String path, String entryName) {}

        @Override
        public void saveClassFile(String path, String qualifiedName, String entryName, String content, int[] mapping) {}

        @Override
        public void createArchive(String path, String archiveName, Manifest manifest) {}

        @Override
        public void saveDirEntry(String path, String archiveName, String entryName) {}

        @Override
        public void copyEntry(String source, String path, String archiveName, String entry) {}

        @Override
        public void saveClassEntry(String path, String archiveName, String qualifiedName, String entryName,
                                   String content) {}

        @Override
        public void closeArchive(String path, String archiveName) {}
    };
}
