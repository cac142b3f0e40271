package brindle.quality;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// The benchmark's command line.
final class Options {
    static final String USAGE = String.join("\n",
            "usage: bench/quality_bench.sh [options]",
            "  --subjects a,b,...     of " + String.join(", ", Subjects.allNames()) + " (default: all)",
            "  --engines a,b,...      the columns: jad (its default engine, no Engine.ini) and Engine.ini lines",
            "                         (default: jad,procyon,vineflower,cfr); a line jad does not know",
            "                         (its source of a probe class is the default's) is left out",
            "  --cold N|all           the default engine run cold (BRINDLE_JAD_COLD=1) on an even sample",
            "                         of N top-level classes a subject (default 40; 0: no cold column)",
            "  --sample N|name=N,...  an even sample of N top-level classes (with their nested ones) of",
            "                         each jar, or of the jars named (default: every class)",
            "  --causes, --no-causes  the tables of why sources do not compile (default: shown)",
            "  --examples N           examples per cause (default 1)",
            "  --jobs N               javac workers at once (default: the cores)",
            "  --keep                 keep the work folder (sources, failures.txt per column)",
            "  --self-check           only the self-check: small sources, each of known causes",
            "given by bench/quality_bench.sh:",
            "  --engine-folder DIR    the build's folder of jad and what it needs beside it",
            "  --program NAME         jad's file name in it (default jad)",
            "  --fixture FILE         the build's description of the compiled fixture parts",
            "  --revision TEXT        the source tree's revision, for the report");

    List<String> subjects = Subjects.allNames();
    List<String> engines = List.of("jad", "procyon", "vineflower", "cfr");
    int cold = 40;
    int sampleAll = 0;
    final Map<String, Integer> samples = new HashMap<>();
    boolean causes = true;
    int examples = 1;
    int jobs = Runtime.getRuntime().availableProcessors();
    boolean keep;
    boolean selfCheckOnly;
    Path engineFolder;
    String program = "jad";
    Path fixture;
    String revision = "";

    static final class UsageException extends Exception {
        private static final long serialVersionUID = 1L;

        UsageException(String message) {
            super(message);
        }
    }

    static Options parse(String[] args) throws UsageException {
        final Options options = new Options();
        for (int i = 0; i < args.length; ++i) {
            final String arg = args[i];
            if (arg.equals("--keep")) {
                options.keep = true;
                continue;
            }
            if (arg.equals("--self-check")) {
                options.selfCheckOnly = true;
                continue;
            }
            if (arg.equals("--no-causes")) {
                options.causes = false;
                continue;
            }
            if (arg.equals("--causes")) {
                options.causes = true;
                continue;
            }
            if (arg.equals("-h") || arg.equals("--help")) throw new UsageException("");
            if (i + 1 == args.length) throw new UsageException(arg + " needs a value");
            final String value = args[++i];
            switch (arg) {
                case "--subjects" -> {
                    options.subjects = list(value);
                    for (String name : options.subjects)
                        if (!Subjects.allNames().contains(name)) throw new UsageException("unknown subject " + name);
                }
                case "--engines" -> {
                    options.engines = list(value);
                    if (options.engines.isEmpty()) throw new UsageException("--engines names no column");
                    if (options.engines.contains(Column.COLD))
                        throw new UsageException("the cold column is set with --cold");
                }
                case "--cold" -> options.cold = value.equals("all") ? Integer.MAX_VALUE : count(arg, value);
                case "--sample" -> {
                    if (!value.contains("=")) {
                        options.sampleAll = value.equals("all") ? 0 : count(arg, value);
                    } else {
                        for (String part : list(value)) {
                            final String[] pair = part.split("=", 2);
                            if (!Subjects.JARS.containsKey(pair[0]))
                                throw new UsageException("--sample: " + pair[0] + " is not a jar subject");
                            options.samples.put(pair[0], pair[1].equals("all") ? 0 : count(arg, pair[1]));
                        }
                    }
                }
                case "--examples" -> options.examples = count(arg, value);
                case "--jobs" -> options.jobs = Math.max(1, count(arg, value));
                case "--engine-folder" -> options.engineFolder = Path.of(value);
                case "--program" -> options.program = value;
                case "--fixture" -> options.fixture = Path.of(value);
                case "--revision" -> options.revision = value;
                default -> throw new UsageException("unknown option " + arg);
            }
        }
        if (options.engineFolder == null) throw new UsageException("--engine-folder is needed");
        return options;
    }

    int sample(String subject) {
        return samples.getOrDefault(subject, sampleAll);
    }

    private static List<String> list(String value) {
        final List<String> items = new ArrayList<>();
        for (String item : value.split(",")) if (!item.isBlank()) items.add(item.strip());
        return items;
    }

    private static int count(String option, String value) throws UsageException {
        try {
            final int n = Integer.parseInt(value);
            if (n < 0) throw new NumberFormatException();
            return n;
        } catch (NumberFormatException e) {
            throw new UsageException(option + " takes a number, not " + value);
        }
    }
}
