package brindle.quality;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

// Compiles sources one by one, each alone, in `jobs` javac workers (Recompile) of one JDK at
// once.
final class Recompiler {
    // The JDK a subject's results are compiled with, and the release they must be valid in
    // (null: the JDK's own).
    record Jdk(Path home, String release) {
        Path java() {
            return home.resolve("bin").resolve("java");
        }
    }

    private final Path scratchRoot;
    private final int jobs;

    Recompiler(Path scratchRoot, int jobs) {
        this.scratchRoot = scratchRoot;
        this.jobs = jobs;
    }

    Map<Path, Verdict> compile(Jdk jdk, String classPath, List<Path> sources)
            throws IOException, InterruptedException {
        final Map<Path, Verdict> verdicts = new HashMap<>();
        if (sources.isEmpty()) return verdicts;
        final int workers = Math.min(jobs, sources.size());
        final List<List<Path>> shares = new ArrayList<>();
        for (int i = 0; i < workers; ++i) shares.add(new ArrayList<>());
        for (int i = 0; i < sources.size(); ++i) shares.get(i % workers).add(sources.get(i));
        final ExecutorService pool = Executors.newFixedThreadPool(workers);
        try {
            final List<Future<Map<Path, Verdict>>> running = new ArrayList<>();
            for (List<Path> share : shares) running.add(pool.submit(() -> runWorker(jdk, classPath, share)));
            for (Future<Map<Path, Verdict>> worker : running) {
                try {
                    verdicts.putAll(worker.get());
                } catch (ExecutionException e) {
                    throw new IOException("javac worker: " + e.getCause(), e.getCause());
                }
            }
        } finally {
            pool.shutdownNow();
        }
        for (Path source : sources) verdicts.putIfAbsent(source, Verdict.NO_VERDICT);
        return verdicts;
    }

    private Map<Path, Verdict> runWorker(Jdk jdk, String classPath, List<Path> sources)
            throws IOException, InterruptedException {
        final Path scratch = Files.createTempDirectory(scratchRoot, "javac-");
        final Path list = scratch.resolve("sources.txt");
        final List<String> names = new ArrayList<>();
        for (Path source : sources) names.add(source.toString());
        Files.write(list, names, StandardCharsets.UTF_8);
        final Path classes = Files.createDirectory(scratch.resolve("classes"));
        final ProcessBuilder builder = new ProcessBuilder(jdk.java().toString(),
                "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-Duser.language=en",
                "-cp", ownJar(), Recompile.class.getName(), classPath,
                jdk.release() == null ? "-" : jdk.release(), classes.toString(), list.toString());
        builder.redirectError(ProcessBuilder.Redirect.INHERIT);
        builder.redirectInput(ProcessBuilder.Redirect.PIPE);
        final Process worker = builder.start();
        worker.getOutputStream().close();
        final Map<Path, Verdict> verdicts = new HashMap<>();
        try (BufferedReader in = new BufferedReader(
                new InputStreamReader(worker.getInputStream(), StandardCharsets.UTF_8))) {
            List<Verdict.JavacError> errors = new ArrayList<>();
            for (String line; (line = in.readLine()) != null; ) {
                final String[] fields = line.split("\t", -1);
                if (fields[0].equals("E") && fields.length == 5) {
                    errors.add(new Verdict.JavacError(fields[1], Long.parseLong(fields[2]),
                            Verdict.unescape(fields[3]), Verdict.unescape(fields[4])));
                } else if (fields[0].equals("F") && fields.length == 3) {
                    verdicts.put(Path.of(fields[2]), new Verdict(fields[1].equals("ok"), List.copyOf(errors)));
                    errors = new ArrayList<>();
                }
            }
        } finally {
            worker.waitFor();
            Folders.deleteTree(scratch);
        }
        return verdicts;
    }

    private static String ownJar() {
        try {
            return Path.of(Recompiler.class.getProtectionDomain().getCodeSource().getLocation().toURI())
                    .toString();
        } catch (URISyntaxException e) {
            throw new IllegalStateException(e);
        }
    }
}
