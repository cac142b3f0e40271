package brindle.quality;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.ZonedDateTime;
import java.time.format.DateTimeFormatter;
import java.time.temporal.ChronoUnit;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import javax.tools.ToolProvider;

// The quality benchmark: how much of the source each of jad's engines writes compiles again.
// Every class file of a subject is decompiled as a Brindle batch does it (one jad run per class
// file into a mirrored folder, in the walk's order), once for each column; each top-level
// result is then compiled alone with javac against the subject's class path, and the errors of
// those that do not compile are put into causes. Run by bench/quality_bench.sh; the report goes
// to stdout, progress to stderr.
public final class QualityBench {
    private static final Set<String> ENGINES_JAD_NAMES = Set.of("fast", "procyon", "vineflower", "cfr");

    private QualityBench() {}

    public static void main(String[] args) throws Exception {
        final Options options;
        try {
            options = Options.parse(args);
        } catch (Options.UsageException e) {
            if (!e.getMessage().isEmpty()) System.err.println("quality bench: " + e.getMessage());
            System.err.println(Options.USAGE);
            System.exit(e.getMessage().isEmpty() ? 0 : 2);
            return;
        }
        try {
            System.exit(new QualityBench().run(options));
        } catch (IOException e) {
            System.err.println("quality bench: " + e.getMessage());
            System.exit(1);
        }
    }

    private int run(Options options) throws IOException, InterruptedException {
        final Machine machine = new Machine();
        final ZonedDateTime started = ZonedDateTime.now().truncatedTo(ChronoUnit.SECONDS);
        final long startNanos = System.nanoTime();
        final Path work = Files.createTempDirectory("brindle-quality-");
        progress("working in " + work);
        final Jad jad = new Jad(options.engineFolder, options.program, work);
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            jad.endAll();
            if (!options.keep) {
                try {
                    Folders.deleteTree(work);
                } catch (IOException e) {
                    System.err.println("quality bench: could not remove " + work + ": " + e.getMessage());
                }
            }
        }));
        final Recompiler recompiler = new Recompiler(Files.createDirectories(work.resolve("javac")), options.jobs);

        final List<String> skipped = new ArrayList<>();
        final List<Subject> subjects = prepareSubjects(options, work, skipped);
        for (String line : skipped) progress("skipped " + line);

        final Set<Recompiler.Jdk> jdks = new LinkedHashSet<>();
        jdks.add(new Recompiler.Jdk(Path.of(System.getProperty("java.home")), null));
        for (Subject subject : subjects) jdks.add(subject.jdk());
        progress("self-check: " + SelfCheck.cases() + " small sources with each javac");
        SelfCheck.run(recompiler, work.resolve("self-check"), jdks);
        if (options.selfCheckOnly) {
            System.out.println("self-check passed: " + SelfCheck.cases() + " small sources with each of "
                    + jdks.stream().map(Report::jdkText).toList());
            return 0;
        }

        final List<String> leftOut = new ArrayList<>();
        final List<Column> columns = chooseColumns(options, jad, work, leftOut);
        for (String line : leftOut) progress(line);

        final List<SubjectResult> results = new ArrayList<>();
        for (Subject subject : subjects) results.add(measure(subject, columns, jad, recompiler, options, work));

        final Report report = new Report(columns, results, options.examples);
        final double minutes = (System.nanoTime() - startNanos) / 60e9;
        report.line("# Source quality of jad's engines: how much of their source compiles again");
        report.line("");
        report.line("- date: " + started.format(DateTimeFormatter.ISO_OFFSET_DATE_TIME) + ", the run took "
                + String.format(Locale.ROOT, "%.1f", minutes) + " minutes");
        report.line("- machine: " + Machine.description());
        report.line("- " + machine.load());
        report.line("- JDKs: " + jdkLines(subjects));
        report.line("- jad: " + options.engineFolder.toAbsolutePath().normalize().resolve(options.program)
                + (options.revision.isEmpty() ? "" : " (source tree " + options.revision + ")"));
        final List<String> labels = new ArrayList<>();
        for (Column column : columns) labels.add(column.label());
        report.line("- columns: " + String.join(", ", labels));
        for (String line : leftOut) report.line("- " + line);
        for (String line : skipped) report.line("- skipped " + line);
        report.line("- self-check passed: " + SelfCheck.cases() + " small sources, each compiled alone with each javac,"
                + " gave the causes they were written for (a broken source counts as a failure)");
        report.rates();
        report.batchTimes();
        report.coldRuns();
        report.fixtureClasses();
        if (options.causes) report.causes();
        if (options.keep) report.line("").line("The sources and a failures.txt per column are kept in " + work + ".");
        System.out.print(report.text());
        System.out.flush();
        return 0;
    }

    private static List<Subject> prepareSubjects(Options options, Path work, List<String> skipped)
            throws IOException, InterruptedException {
        final List<Subject> subjects = new ArrayList<>();
        for (String name : options.subjects) {
            if (Subjects.JARS.containsKey(name)) {
                // Their JDK is the running one, checked anyway.
                if (options.selfCheckOnly) continue;
                progress(name + ": extracting the jar");
                subjects.add(Subjects.jar(name, work, options.sample(name)));
            } else {
                if (options.fixture == null) throw new IOException("--fixture is needed for " + name);
                final Subject part = Subjects.fixturePart(name, options.fixture, work, skipped);
                if (part != null) subjects.add(part);
            }
        }
        return subjects;
    }

    private static String jdkLines(List<Subject> subjects) {
        final Map<String, List<String>> uses = new LinkedHashMap<>();
        final Path running = Path.of(System.getProperty("java.home"));
        uses.computeIfAbsent(Machine.jdk(running), key -> new ArrayList<>()).add("runs the benchmark");
        for (Subject subject : subjects) {
            uses.computeIfAbsent(Machine.jdk(subject.jdk().home()), key -> new ArrayList<>())
                    .add("recompiles " + subject.name()
                            + (subject.jdk().release() == null ? "" : " (--release " + subject.jdk().release() + ")"));
        }
        final List<String> lines = new ArrayList<>();
        uses.forEach((jdk, what) -> lines.add(jdk + " " + String.join(", ", new LinkedHashSet<>(what))));
        return String.join("; ", lines);
    }

    // The columns asked for. An Engine.ini line other than the ones jad knows is kept only if
    // jad knows it: its source of a probe class must differ from the one a line jad surely does
    // not know gives (the default's).
    private static List<Column> chooseColumns(Options options, Jad jad, Path work, List<String> leftOut)
            throws IOException, InterruptedException {
        final List<Column> columns = new ArrayList<>();
        Path probe = null;
        Batch unknown = null;
        for (String name : new LinkedHashSet<>(options.engines)) {
            final Column column = Column.engine(name);
            if (column.engineLine() != null && !ENGINES_JAD_NAMES.contains(column.engineLine().toLowerCase(Locale.ROOT))) {
                if (probe == null) {
                    probe = probeClasses(work.resolve("probe"));
                    unknown = jad.run(Column.engine("brindle-quality-no-such-engine"), probe,
                            List.of(Path.of("Probe.class")), work.resolve("probe").resolve("unknown"));
                }
                final Batch asked = jad.run(column, probe, List.of(Path.of("Probe.class")),
                        work.resolve("probe").resolve(column.engineLine().replaceAll("[^A-Za-z0-9]", "_")));
                if (sameResult(unknown, asked, Path.of("Probe.class"))) {
                    leftOut.add(name + " left out: jad does not know it (its source of a probe class is the default's)");
                    continue;
                }
            }
            columns.add(column);
        }
        if (options.cold > 0) columns.add(Column.coldDefault());
        return columns;
    }

    private static Path probeClasses(Path folder) throws IOException {
        final Path classes = Files.createDirectories(folder.resolve("classes"));
        final Path source = folder.resolve("Probe.java");
        Files.writeString(source, String.join("\n",
                "public class Probe {",
                "    private final java.util.List<String> names = new java.util.ArrayList<>();",
                "    public int count(String prefix) {",
                "        int n = 0;",
                "        for (String name : names) if (name.startsWith(prefix)) ++n;",
                "        return n;",
                "    }",
                "}", ""), StandardCharsets.UTF_8);
        final int status = ToolProvider.getSystemJavaCompiler().run(null, null, null, "-d", classes.toString(),
                source.toString());
        if (status != 0) throw new IOException("javac could not compile the probe class");
        return classes;
    }

    private static boolean sameResult(Batch a, Batch b, Path file) throws IOException {
        if (a.written(file) != b.written(file)) return false;
        return !a.written(file) || Folders.sameBytes(a.source(file), b.source(file));
    }

    private static SubjectResult measure(Subject subject, List<Column> columns, Jad jad, Recompiler recompiler,
                                         Options options, Path work) throws IOException, InterruptedException {
        final SubjectResult result = new SubjectResult(subject);
        final Path folder = work.resolve(subject.name());
        for (Column column : columns) {
            final List<Path> files = column.cold()
                    ? Subjects.evenSpread(subject.topLevel(), options.cold)
                    : subject.files();
            progress(subject.name() + ", " + column.label() + ": " + files.size() + " class files");
            final Path out = folder.resolve(column.name().replaceAll("[^A-Za-z0-9]", "_"));
            final Batch batch = jad.run(column, subject.classes(), files, out);
            progress(String.format(Locale.ROOT, "  %.1f s; recompiling", batch.wallSeconds()));
            final Map<Path, Path> sources = new LinkedHashMap<>();
            for (Path file : files) if (Subject.isTopLevel(file) && batch.written(file)) sources.put(batch.source(file), file);
            final Map<Path, Verdict> bySource =
                    recompiler.compile(subject.jdk(), subject.classPath(), new ArrayList<>(sources.keySet()));
            final Map<Path, Verdict> verdicts = new LinkedHashMap<>();
            sources.forEach((source, file) -> verdicts.put(file, bySource.getOrDefault(source, Verdict.NO_VERDICT)));
            result.columns.put(column, new SubjectResult.ColumnResult(batch, verdicts));
            writeFailures(out.resolveSibling(out.getFileName() + ".failures.txt"), batch, verdicts);
        }
        final SubjectResult.ColumnResult cold = result.columns.get(Column.coldDefault());
        final SubjectResult.ColumnResult warm = result.columns.get(Column.engine(Column.DEFAULT));
        if (cold != null && warm != null) result.cold = compareCold(cold.batch(), warm.batch());
        return result;
    }

    private static SubjectResult.ColdComparison compareCold(Batch cold, Batch warm) throws IOException {
        int same = 0;
        final List<Path> differing = new ArrayList<>();
        for (Path file : cold.files()) {
            if (sameResult(cold, warm, file)) ++same;
            else differing.add(file);
        }
        return new SubjectResult.ColdComparison(cold.files().size(), same, differing);
    }

    // What failed and why, for a look with --keep.
    private static void writeFailures(Path file, Batch batch, Map<Path, Verdict> verdicts) throws IOException {
        try (PrintWriter out = new PrintWriter(Files.newBufferedWriter(file, StandardCharsets.UTF_8))) {
            for (Path classFile : batch.files()) {
                if (!Subject.isTopLevel(classFile)) continue;
                if (!batch.written(classFile)) {
                    out.println("no source\t" + classFile + "\t" + batch.outcomes().get(classFile).reason());
                    continue;
                }
                final Verdict verdict = verdicts.get(classFile);
                if (verdict == null || verdict.compiles()) continue;
                for (Verdict.JavacError error : verdict.errors()) {
                    out.println("error\t" + batch.out().relativize(batch.source(classFile)) + ":" + error.line() + "\t"
                            + error.code() + "\t" + error.cause() + "\t"
                            + Causes.oneLine(error.message()));
                }
            }
        }
    }

    private static void progress(String line) {
        System.err.println(line);
    }
}
