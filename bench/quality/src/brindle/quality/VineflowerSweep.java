package brindle.quality;

import java.io.IOException;
import java.lang.reflect.Constructor;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

// Which of Vineflower's settings make more of its sources compile again: Vineflower as the
// service runs it, and the same with one setting changed at a time, decompiles every top-level
// class of each subject in this VM (two threads, each with its Vineflower), and javac compiles
// each source alone against the subject's class path, as the quality benchmark does. Run as
//   java -cp quality-bench.jar:<engine folder>/jad-service.jar:<engine folder>/lib/* \
//       brindle.quality.VineflowerSweep [--subjects a,b] [--sample N] [--variants name=value;...]
// (bench/vineflower_options.sh does). Prints one row per variant: the rate on each subject and
// in all, and what it changes against Vineflower as the service runs it.
public final class VineflowerSweep {
    // The settings that bear on whether a source compiles again, each changed from its value in
    // the service (Vineflower's default but for thread-count, indent-string, include-runtime and
    // log-level).
    static final List<String> VARIANTS = List.of(
            "explicit-generics=1", "verify-merges=1", "verify-pre-post-merges=1", "old-try-dedup=1",
            "ternary-constant-simplification=1", "inline-simple-lambdas=0", "simplify-stack=0",
            "ternary-in-if=0", "try-loop-fix=0", "undefined-as-object=0", "remove-bridge=0",
            "remove-synthetic=0", "decompile-finally=0", "pattern-matching=0",
            "decompile-switch-expressions=0", "decompile-complex-constant-dynamic=1");

    private VineflowerSweep() {}

    public static void main(String[] args) throws Exception {
        List<String> names = List.of("commons-lang3", "commons-collections4", "jackson-databind", "guava");
        int sample = 0;
        List<String> variants = VARIANTS;
        for (int i = 0; i < args.length; i++) {
            switch (args[i]) {
                case "--subjects" -> names = List.of(args[++i].split(","));
                case "--sample" -> sample = Integer.parseInt(args[++i]);
                case "--variants" -> variants = List.of(args[++i].split(";"));
                default -> {
                    System.err.println("usage: VineflowerSweep [--subjects a,b] [--sample N] [--variants name=value;...]");
                    System.exit(2);
                }
            }
        }
        final Path work = Files.createTempDirectory("brindle-vineflower-sweep-");
        try {
            final List<Subject> subjects = new ArrayList<>();
            for (String name : names) subjects.add(Subjects.jar(name, work, sample));
            final List<String> all = new ArrayList<>();
            all.add("");
            all.addAll(variants);
            final Map<String, int[]> baseline = new LinkedHashMap<>();
            System.out.printf("%-40s", "variant");
            for (Subject s : subjects) System.out.printf(" | %22s", s.name());
            System.out.printf(" | %10s | %s%n", "all", "against the service's");
            for (String variant : all) {
                final Map<String, Object> changed = new LinkedHashMap<>();
                if (!variant.isEmpty()) {
                    final String[] kv = variant.split("=", 2);
                    changed.put(kv[0], kv[1]);
                }
                int ok = 0;
                int total = 0;
                final StringBuilder row = new StringBuilder(String.format("%-40s", variant.isEmpty() ? "as the service runs it" : variant));
                int gained = 0;
                int lost = 0;
                for (Subject subject : subjects) {
                    final int[] verdicts = compiles(subject, changed, work.resolve("out"));
                    int subjectOk = 0;
                    for (int v : verdicts) subjectOk += v;
                    final int[] base = baseline.computeIfAbsent(subject.name(), k -> verdicts);
                    for (int i = 0; i < verdicts.length; i++) {
                        if (verdicts[i] > base[i]) ++gained;
                        if (verdicts[i] < base[i]) ++lost;
                    }
                    ok += subjectOk;
                    total += verdicts.length;
                    row.append(String.format(" | %4d of %4d, %5.1f %%", subjectOk, verdicts.length,
                                             100.0 * subjectOk / Math.max(1, verdicts.length)));
                }
                row.append(String.format(" | %7.1f %% | +%d −%d", 100.0 * ok / Math.max(1, total), gained, lost));
                System.out.println(row);
                System.out.flush();
            }
        } finally {
            Folders.deleteTree(work);
        }
    }

    // 1 for each top-level class (package-info aside) whose source compiles, 0 for each other,
    // in the subject's walk order.
    private static int[] compiles(Subject subject, Map<String, Object> changed, Path out) throws Exception {
        Folders.deleteTree(out);
        final List<Path> top = new ArrayList<>();
        for (Path file : subject.files()) {
            if (Subject.isTopLevel(file) && !Subject.isPackageInfo(file)) top.add(file);
        }
        final List<Path> sources = new ArrayList<>();
        for (Path file : top) sources.add(Subject.sourceOf(out, file));
        final ExecutorService pool = Executors.newFixedThreadPool(2);
        try {
            final List<Future<?>> running = new ArrayList<>();
            for (int t = 0; t < 2; t++) {
                final int first = t;
                running.add(pool.submit(() -> {
                    final Object engine = newVineflower(changed);
                    final Method decompile = engine.getClass().getMethod("decompile", String.class, String.class);
                    for (int i = first; i < top.size(); i += 2) {
                        final Object result = decompile.invoke(engine, subject.classes().resolve(top.get(i)).toString(), null);
                        final String text = (String) result.getClass().getField("text").get(result);
                        final byte kind = result.getClass().getField("kind").getByte(result);
                        final Path source = sources.get(i);
                        Files.createDirectories(source.getParent());
                        Files.writeString(source, kind == 0 ? text : "", StandardCharsets.UTF_8);
                    }
                    return null;
                }));
            }
            for (Future<?> f : running) f.get();
        } finally {
            pool.shutdownNow();
        }
        final Map<Path, Verdict> verdicts =
                new Recompiler(out.getParent(), 2).compile(subject.jdk(), subject.classPath(), sources);
        final int[] ok = new int[sources.size()];
        for (int i = 0; i < sources.size(); i++) ok[i] = verdicts.get(sources.get(i)).compiles() ? 1 : 0;
        return ok;
    }

    private static Object newVineflower(Map<String, Object> changed) throws ReflectiveOperationException, IOException {
        final Class<?> engine = Class.forName("brindle.jad.vineflower.VineflowerEngine");
        final Constructor<?> make = engine.getConstructor(Map.class);
        return make.newInstance(changed);
    }
}
