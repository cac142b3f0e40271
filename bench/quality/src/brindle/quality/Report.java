package brindle.quality;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;

// The figures, as Markdown tables that also read in a terminal: the rates, the batch times,
// the cold runs, the fixture class by class, and why sources do not compile.
final class Report {
    private static final int EXAMPLE_WIDTH = 120;

    private final List<Column> columns;
    private final List<SubjectResult> results;
    private final int examples;
    private final StringBuilder text = new StringBuilder();

    Report(List<Column> columns, List<SubjectResult> results, int examples) {
        this.columns = columns;
        this.results = results;
        this.examples = examples;
    }

    Report line(String line) {
        text.append(line).append('\n');
        return this;
    }

    String text() {
        return text.toString();
    }

    private List<Column> engineColumns() {
        return columns.stream().filter(column -> !column.cold()).toList();
    }

    private boolean hasCold() {
        return columns.stream().anyMatch(Column::cold);
    }

    void rates() {
        line("");
        line("## Top-level classes whose source compiles again (javac, each source alone)");
        line("");
        final List<String> headers = new ArrayList<>(List.of("subject", ">top-level classes"));
        for (Column column : engineColumns()) headers.add(">" + column.label());
        headers.add(">oracle (any engine)");
        if (hasCold()) headers.add(">" + Column.coldDefault().label() + ", sample");
        final Table rates = new Table(headers.toArray(String[]::new));
        final List<String> infoHeaders = new ArrayList<>(headers);
        infoHeaders.set(1, ">package-info files");
        final Table packageInfo = new Table(infoHeaders.toArray(String[]::new));
        for (SubjectResult result : results) {
            final List<Object> row = new ArrayList<>();
            final List<Object> infoRow = new ArrayList<>();
            final List<Path> classes = classesOf(result.subject, false);
            final List<Path> infos = classesOf(result.subject, true);
            row.add(result.subject.title());
            row.add(sampleText(result.subject, classes.size()));
            infoRow.add(result.subject.title());
            infoRow.add(infos.size());
            for (Column column : engineColumns()) {
                final SubjectResult.ColumnResult columnResult = result.columns.get(column);
                row.add(rate(columnResult.compiling(false), classes.size()));
                infoRow.add(columnResult.compiling(true) + " of " + infos.size());
            }
            final long oracle = classes.stream().filter(result::oracle).count();
            final long oracleInfo = infos.stream().filter(result::oracle).count();
            row.add(rate(oracle, classes.size()));
            infoRow.add(oracleInfo + " of " + infos.size());
            if (hasCold()) {
                final SubjectResult.ColumnResult cold = result.columns.get(Column.coldDefault());
                final int sampled = cold.topLevel(false).size();
                row.add(sampled == 0 ? "none sampled" : percent(cold.compiling(false), sampled) + " of " + sampled);
                infoRow.add(cold.compiling(true) + " of " + cold.topLevel(true).size());
            }
            rates.add(row.toArray());
            if (!infos.isEmpty()) packageInfo.add(infoRow.toArray());
        }
        text.append(rates.render());
        line("");
        line("Oracle: a class counts when any engine's source of it compiles. package-info results are counted apart:");
        line("");
        if (packageInfo.isEmpty()) line("(no package-info class files among those decompiled)");
        else text.append(packageInfo.render());
    }

    void batchTimes() {
        line("");
        line("## Batch time: one jad run per class file, in the walk's order, starting its services");
        line("");
        final Table times = new Table("subject", "column", ">class files", ">no source", ">wall s", ">ms per file",
                ">CPU of jad runs s", ">CPU of services s", ">services");
        boolean sampled = false;
        for (SubjectResult result : results) {
            for (Map.Entry<Column, SubjectResult.ColumnResult> entry : result.columns.entrySet()) {
                final Batch batch = entry.getValue().batch();
                final long noSource = batch.files().stream().filter(file -> !batch.written(file)).count();
                final boolean partial = result.subject.sampled() || entry.getKey().cold();
                sampled |= result.subject.sampled() && !entry.getKey().cold();
                times.add(result.subject.name(), entry.getKey().label(),
                        batch.files().size() + (partial ? " of " + result.subject.allFiles().size() : ""), noSource,
                        fixed(batch.wallSeconds(), 1), fixed(1000 * batch.wallSeconds() / batch.files().size(), 0),
                        fixed(batch.jadCpu(), 1), fixed(batch.serviceCpu(), 1), batch.services());
            }
        }
        text.append(times.render());
        notes();
        line("");
        line("CPU of jad runs: user and system time of the jad processes and what they waited for (cold runs);");
        line("CPU of services: that of the services the batch started, read from /proc just before they were ended.");
        if (sampled) {
            line("A sampled jar's batch asks for some class files only, while the services also decompile ahead the");
            line("folders' other class files: its times are not a whole batch's, its rates are the sample's.");
        }
    }

    // What jad said on stderr beside a source it wrote (a service it could not use, say).
    private void notes() {
        for (SubjectResult result : results) {
            result.columns.forEach((column, columnResult) -> {
                final Map<String, Integer> notes = new LinkedHashMap<>();
                for (Batch.Outcome outcome : columnResult.batch().outcomes().values()) {
                    if (outcome.written() && !outcome.reason().isEmpty()) notes.merge(outcome.reason(), 1, Integer::sum);
                }
                if (notes.isEmpty()) return;
                final int runs = notes.values().stream().mapToInt(Integer::intValue).sum();
                line("");
                line("Note: " + result.subject.name() + ", " + column.label() + ": jad wrote a source and a line on stderr in "
                        + runs + " runs, e.g. " + notes.keySet().iterator().next());
            });
        }
    }

    void coldRuns() {
        if (!hasCold()) return;
        line("");
        line("## Cold runs (BRINDLE_JAD_COLD=1) against the warm default engine");
        line("");
        final Table cold = new Table("subject", ">sampled top-level class files", ">same outcome and bytes as jad (default)",
                "differing");
        for (SubjectResult result : results) {
            final SubjectResult.ColdComparison comparison = result.cold;
            if (comparison == null) {
                cold.add(result.subject.name(), result.columns.get(Column.coldDefault()).batch().files().size(),
                        "not compared (no jad column)", "");
                continue;
            }
            final List<String> names = new ArrayList<>();
            for (Path file : comparison.differing().subList(0, Math.min(3, comparison.differing().size())))
                names.add(file.toString());
            if (comparison.differing().size() > 3) names.add("…");
            cold.add(result.subject.name(), comparison.compared(), comparison.same() + " of " + comparison.compared(),
                    String.join(", ", names));
        }
        text.append(cold.render());
    }

    void fixtureClasses() {
        for (SubjectResult result : results) {
            if (!result.subject.fixture()) continue;
            line("");
            line("## Fixture " + result.subject.title() + ": each top-level class (recompiled with "
                    + jdkText(result.subject.jdk()) + ")");
            line("");
            final List<String> headers = new ArrayList<>(List.of("class"));
            for (Column column : columns) headers.add(column.label());
            headers.add("oracle");
            final Table table = new Table(headers.toArray(String[]::new));
            for (Path file : classesOf(result.subject, false)) {
                final List<Object> row = new ArrayList<>(List.of(Subject.className(file)));
                for (Column column : columns) row.add(verdictText(result.columns.get(column), file));
                row.add(result.oracle(file) ? "compiles" : "no engine");
                table.add(row.toArray());
            }
            text.append(table.render());
        }
    }

    void causes() {
        line("");
        line("## Why sources do not compile");
        line("");
        line("Each javac error of a top-level source that does not compile, put into a cause by its diagnostic code");
        line("(compiler.err. left out), refined by the message; sources: how many sources have an error of that cause.");
        line("javac is asked for every error (-Xmaxerrs) and to go on to flow analysis after attribution errors");
        line("(-XDshould-stop.ifError=FLOW), so definite-assignment and exception errors show behind others; errors");
        line("after a syntax error may come from javac's recovery, and some errors still hide others (a type javac");
        line("cannot resolve is not checked further).");
        for (SubjectResult result : results) {
            for (Map.Entry<Column, SubjectResult.ColumnResult> entry : result.columns.entrySet()) causeTable(result,
                    entry.getKey(), entry.getValue());
        }
    }

    private void causeTable(SubjectResult result, Column column, SubjectResult.ColumnResult columnResult) {
        final Map<String, CauseRow> rows = new LinkedHashMap<>();
        int failing = 0;
        int errors = 0;
        final List<Path> top = new ArrayList<>(columnResult.topLevel(false));
        top.addAll(columnResult.topLevel(true));
        for (Path file : top) {
            final Batch batch = columnResult.batch();
            if (!batch.written(file)) {
                ++failing;
                rows.computeIfAbsent(Causes.NO_SOURCE, CauseRow::new)
                        .add("jad", file, 0, batch.outcomes().get(file).reason());
                continue;
            }
            final Verdict verdict = columnResult.verdicts().get(file);
            if (verdict == null || verdict.compiles()) continue;
            ++failing;
            final Path source = batch.out().relativize(batch.source(file));
            for (Verdict.JavacError error : verdict.errors()) {
                ++errors;
                rows.computeIfAbsent(error.cause(), CauseRow::new).add(error.code(), file, 1,
                        source + ":" + error.line() + ": " + Causes.oneLine(error.message()));
            }
        }
        line("");
        final String heading = "### " + result.subject.name() + ", " + column.label() + ": ";
        if (failing == 0) {
            line(heading + "every one of " + top.size() + " top-level sources compiles");
            return;
        }
        line(heading + failing + " of " + top.size() + " top-level sources do not compile, " + errors + " errors");
        line("");
        final List<String> headers = new ArrayList<>(List.of("cause", "javac code", ">sources", ">errors"));
        if (examples > 0) headers.add("example");
        final Table table = new Table(headers.toArray(String[]::new));
        final List<CauseRow> sorted = new ArrayList<>(rows.values());
        sorted.sort(Comparator.comparingInt((CauseRow row) -> -row.sources.size()).thenComparingInt(row -> -row.errors)
                .thenComparing(row -> row.cause));
        for (CauseRow row : sorted) {
            List<Object> cells = new ArrayList<>(List.of(row.cause, row.codes(), row.sources.size(),
                    row.cause.equals(Causes.NO_SOURCE) ? "–" : row.errors));
            if (examples == 0) {
                table.add(cells.toArray());
                continue;
            }
            for (int i = 0; i < Math.max(1, Math.min(examples, row.examples.size())); ++i) {
                if (i > 0) cells = new ArrayList<>(List.of("", "", "", ""));
                cells.add(i < row.examples.size() ? cut(row.examples.get(i)) : "");
                table.add(cells.toArray());
            }
        }
        text.append(table.render());
    }

    // The errors of one cause in one column.
    private static final class CauseRow {
        final String cause;
        final Map<String, Integer> codes = new LinkedHashMap<>();
        final Set<Path> sources = new LinkedHashSet<>();
        final List<String> examples = new ArrayList<>();
        final Set<Path> exampleSources = new LinkedHashSet<>();
        int errors;

        CauseRow(String cause) {
            this.cause = cause;
        }

        void add(String code, Path file, int count, String example) {
            codes.merge(code.replaceFirst("^compiler\\.err\\.", ""), 1, Integer::sum);
            sources.add(file);
            errors += count;
            // Examples from different sources, first met first.
            if (exampleSources.add(file)) examples.add(example);
        }

        String codes() {
            final List<Map.Entry<String, Integer>> byCount = new ArrayList<>(codes.entrySet());
            byCount.sort(Map.Entry.<String, Integer>comparingByValue().reversed());
            final List<String> names = new ArrayList<>();
            for (int i = 0; i < Math.min(2, byCount.size()); ++i) names.add(byCount.get(i).getKey());
            return String.join(", ", names) + (byCount.size() > 2 ? " +" + (byCount.size() - 2) : "");
        }
    }

    private static String verdictText(SubjectResult.ColumnResult result, Path file) {
        if (result == null || !result.batch().files().contains(file)) return "–";
        if (!result.batch().written(file)) return "no source";
        final Verdict verdict = result.verdicts().get(file);
        if (verdict == null) return "not compiled";
        if (verdict.compiles()) return "compiles";
        final Map<String, Integer> causes = new LinkedHashMap<>();
        for (Verdict.JavacError error : verdict.errors()) causes.merge(error.cause(), 1, Integer::sum);
        final List<Map.Entry<String, Integer>> byCount = new ArrayList<>(causes.entrySet());
        byCount.sort(Map.Entry.<String, Integer>comparingByValue().reversed());
        final List<String> parts = new ArrayList<>();
        for (Map.Entry<String, Integer> cause : byCount.subList(0, Math.min(2, byCount.size())))
            parts.add(cause.getKey() + " ×" + cause.getValue());
        if (byCount.size() > 2) {
            parts.add("+" + (byCount.size() - 2) + " causes (" + verdict.errors().size() + " errors in all)");
        }
        return String.join("; ", parts);
    }

    static String jdkText(Recompiler.Jdk jdk) {
        return "javac " + Machine.feature(jdk.home()) + (jdk.release() == null ? "" : " --release " + jdk.release());
    }

    private static List<Path> classesOf(Subject subject, boolean packageInfo) {
        return subject.topLevel().stream().filter(file -> Subject.isPackageInfo(file) == packageInfo).toList();
    }

    private static String sampleText(Subject subject, int classes) {
        if (!subject.sampled()) return Integer.toString(classes);
        final long all = subject.allFiles().stream()
                .filter(file -> Subject.isTopLevel(file) && !Subject.isPackageInfo(file)).count();
        return classes + " of " + all + " (sample)";
    }

    private static String rate(long compiling, int of) {
        return of == 0 ? "–" : percent(compiling, of) + " (" + compiling + ")";
    }

    private static String percent(long part, int of) {
        return of == 0 ? "–" : String.format(Locale.ROOT, "%.1f %%", 100.0 * part / of);
    }

    private static String fixed(double value, int decimals) {
        return String.format(Locale.ROOT, "%." + decimals + "f", value);
    }

    private static String cut(String example) {
        return example.length() <= EXAMPLE_WIDTH ? example : example.substring(0, EXAMPLE_WIDTH - 1) + "…";
    }
}
