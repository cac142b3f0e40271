package brindle.quality;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

// jad as a Brindle batch starts it: `jad -sjava -8 -ff -d<folder> <class file>` for one class
// file after the other. Each engine line gets a program folder of its own, a copy of the
// build's engine folder with that line in Engine.ini: the program itself copied (jad finds
// Engine.ini and what it needs beside its own real path), everything else linked, whatever it
// is. Each batch starts its services in a socket folder of its own and ends them after it, so
// that their processor time is the batch's.
final class Jad {
    static final String ENGINE_INI = "Engine.ini";

    private final Path engineFolder;
    private final String program;
    private final Path programsRoot;
    private final Path socketsRoot;
    private final Map<String, Path> programFolders = new HashMap<>();
    private int batches;

    Jad(Path engineFolder, String program, Path work) throws IOException {
        this.engineFolder = engineFolder.toAbsolutePath();
        this.program = program;
        if (!Files.isExecutable(this.engineFolder.resolve(program)))
            throw new IOException(this.engineFolder.resolve(program) + " is not a program: build jad first");
        this.programsRoot = Files.createDirectories(work.resolve("programs"));
        // Apart and short: a socket's path is limited to some hundred bytes, and jad decompiles
        // without its service (saying so on stderr) in a folder whose path leaves too little.
        this.socketsRoot = Files.createTempDirectory(Path.of("/tmp"), "bq");
    }

    // The program folder for an Engine.ini line (null: no Engine.ini).
    Path programFolder(String engineLine) throws IOException {
        final String key = engineLine == null ? "" : engineLine;
        Path folder = programFolders.get(key);
        if (folder != null) return folder;
        folder = programsRoot.resolve(String.format("%02d-%s", programFolders.size(),
                engineLine == null ? "default" : engineLine.replaceAll("[^A-Za-z0-9]", "_")));
        Files.createDirectories(folder);
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(engineFolder)) {
            for (Path entry : entries) {
                final Path name = entry.getFileName();
                if (name.toString().equals(program)) {
                    Files.copy(entry, folder.resolve(name), StandardCopyOption.COPY_ATTRIBUTES);
                } else if (!name.toString().equals(ENGINE_INI)) {
                    Files.createSymbolicLink(folder.resolve(name), entry);
                }
            }
        }
        if (engineLine != null)
            Files.writeString(folder.resolve(ENGINE_INI), engineLine + "\r\n", StandardCharsets.UTF_8);
        programFolders.put(key, folder);
        return folder;
    }

    Batch run(Column column, Path classes, List<Path> files, Path out) throws IOException, InterruptedException {
        final Path jad = programFolder(column.engineLine()).resolve(program);
        final Path sockets = socketsRoot.resolve(String.format("batch-%04d", ++batches));
        Files.createDirectory(sockets, PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        final Map<String, String> environment = new HashMap<>(System.getenv());
        environment.put("XDG_RUNTIME_DIR", sockets.toString());
        if (column.cold()) environment.put("BRINDLE_JAD_COLD", "1");
        else environment.remove("BRINDLE_JAD_COLD");

        final Map<Path, Batch.Outcome> outcomes = new LinkedHashMap<>();
        final double cpuBefore = Proc.childrenCpuSeconds();
        final long start = System.nanoTime();
        for (Path file : files) {
            final Path folder = out.resolve(file).getParent();
            final ProcessBuilder builder = new ProcessBuilder(jad.toString(), "-sjava", "-8", "-ff",
                    "-d" + folder, classes.resolve(file).toString());
            builder.environment().clear();
            builder.environment().putAll(environment);
            builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
            final Process run = builder.start();
            run.getOutputStream().close();
            final String stderr = new String(run.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
            final int status = run.waitFor();
            final boolean written = status == 0 && Files.isRegularFile(Subject.sourceOf(out, file));
            final String reason = reason(status, stderr).replace(classes.resolve(file).toString(), file.toString());
            outcomes.put(file, new Batch.Outcome(written,
                    written || !reason.isEmpty() ? reason : "exit 0, but no " + Subject.sourceOf(out, file)));
        }
        final double wall = (System.nanoTime() - start) / 1e9;
        final double jadCpu = Proc.childrenCpuSeconds() - cpuBefore;
        final List<Long> services = servicesOf(sockets);
        double serviceCpu = 0;
        for (long pid : services) serviceCpu += Math.max(0, Proc.cpuSeconds(pid));
        end(services);
        return new Batch(column, out, files, outcomes, wall, jadCpu, serviceCpu, services.size());
    }

    // Ends whatever the batches started that is still running (the services of a batch that was
    // interrupted), and removes their socket folders.
    void endAll() {
        end(servicesOf(socketsRoot));
        try {
            Folders.deleteTree(socketsRoot);
        } catch (IOException e) {
            System.err.println("quality bench: could not remove " + socketsRoot + ": " + e.getMessage());
        }
    }

    private static List<Long> servicesOf(Path sockets) {
        return Proc.processesMentioning(sockets.toString());
    }

    private static void end(List<Long> pids) {
        final List<ProcessHandle> ending = new ArrayList<>();
        for (long pid : pids) ProcessHandle.of(pid).filter(ProcessHandle::destroy).ifPresent(ending::add);
        final long deadline = System.nanoTime() + 10_000_000_000L;
        for (ProcessHandle process : ending) {
            while (process.isAlive() && System.nanoTime() < deadline) {
                try {
                    Thread.sleep(50);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    break;
                }
            }
            if (process.isAlive()) process.destroyForcibly();
        }
    }

    // jad's line on stderr: the reason of a failure, or a note beside a source ("" for none).
    private static String reason(int status, String stderr) {
        for (String line : stderr.split("\n")) if (!line.isBlank()) return line.strip();
        return status == 0 ? "" : "exit " + status + ", nothing on stderr";
    }
}
