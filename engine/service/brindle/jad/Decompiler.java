package brindle.jad;

import brindle.jad.check.CastRepair;
import brindle.jad.check.CompileCheck;
import brindle.jad.check.PackageTree;
import brindle.jad.check.Verdict;
import brindle.jad.vineflower.VineflowerEngine;
import java.io.File;
import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.EnumMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.regex.Pattern;

// The decompilers of one thread of the service, and the rule that chooses whose source is
// written. Each decompiler is made when it is first needed and kept for the next class file;
// one whose state is unknown after a failure is made afresh. Called by one thread at a time,
// alike in the service and in a cold run, so that a source is the same bytes in both.
//
// By default the decompilers write their sources in turn (Vineflower, Procyon, CFR; Vineflower
// twice where its instanceof patterns may be what keeps its source from compiling) and each
// source is compiled (CompileCheck: in memory, against the class's package tree and the JDK):
// the first that is whole (no method its decompiler marked as not decompiled) and compiles is
// written, where an error that comes only from a type the folder lacks does not count against
// it. Where none is, the first whole one that compiles once the casts its decompiler lost are
// put back (CastRepair); else the first that compiles though partial; else the one with the fewest
// errors of its decompiler's own making (a whole one before a partial one, then in turn); with
// no source at all, Vineflower's reason. A check that cannot finish in the time left ends the
// turns: the sources made so far are chosen from as where no check is made.
//
// Where no check is made (a nested class file, whose source never compiles alone; a
// package-info or module-info; a source too large to check), Vineflower's source is written when it is whole;
// else Procyon's when it is whole; else Vineflower's marked source; with none, Procyon's
// partial one; with neither, Vineflower's reason.
final class Decompiler implements Scheduler.Decompiling {
    /** Makes one decompiler. */
    interface Maker {
        Engine make() throws Exception;
    }

    // The decompilers, in the turns the default takes.
    enum Kind {
        VINEFLOWER("Vineflower"),
        // Vineflower again, keeping each instanceof and its cast apart: asked only where its
        // source has an instanceof pattern and does not compile (a pattern it folded whose
        // variable the method uses where the pattern does not reach).
        VINEFLOWER_WITHOUT_PATTERNS("Vineflower"),
        PROCYON("Procyon"),
        CFR("CFR");

        final String label;

        Kind(String label) {
            this.label = label;
        }
    }

    private final Map<Kind, Maker> makers = new EnumMap<>(Kind.class);
    private final Map<Kind, Engine> engines = new EnumMap<>(Kind.class);
    private CompileCheck check;  // made when first needed
    private boolean fresh;  // in a VM of its own, where a retry in a fresh VM would meet the same

    Decompiler() {
        this(VineflowerEngine::new, EngineLoader::newProcyon, EngineLoader::newCfr);
    }

    // The cold run's: its VM is already a fresh one, so Procyon failing is Procyon's answer and
    // the choice goes on with the other decompilers' sources.
    Decompiler inFreshVm() {
        fresh = true;
        return this;
    }

    // With other decompilers (a test's).
    Decompiler(Maker vineflower, Maker procyon) {
        this(vineflower, procyon, EngineLoader::newCfr);
    }

    Decompiler(Maker vineflower, Maker procyon, Maker cfr) {
        makers.put(Kind.VINEFLOWER, vineflower);
        makers.put(Kind.VINEFLOWER_WITHOUT_PATTERNS, () -> new VineflowerEngine(Map.of("pattern-matching", "0")));
        makers.put(Kind.PROCYON, procyon);
        makers.put(Kind.CFR, cfr);
    }

    // One decompiler's result, finished, with the files it read and, once checked, whether it
    // compiles.
    private static final class Candidate {
        final Kind kind;
        final byte answer;  // Answer.SOURCE or NO_SOURCE
        final String text;
        final boolean partial;
        final List<File> read;
        Verdict verdict;

        Candidate(Kind kind, byte answer, String text, boolean partial, List<File> read) {
            this.kind = kind;
            this.answer = answer;
            this.text = text;
            this.partial = partial;
            this.read = read;
        }

        boolean source() {
            return answer == Answer.SOURCE;
        }

        boolean whole() {
            return source() && !partial;
        }
    }

    // The engine failed in a way that a fresh VM may do better with, or asked for a cold run.
    private static final class Cold extends Exception {
        private static final long serialVersionUID = 1L;

        Cold(String reason) {
            super(reason, null, false, false);
        }
    }

    @Override
    public Answer answer(Choice choice, String classFile, String workingFolder, long timeLimitMillis) {
        final long start = System.currentTimeMillis();
        final List<Candidate> consulted = new ArrayList<>();
        try {
            final Candidate chosen =
                    choose(choice, classFile, workingFolder, start + timeLimitMillis, consulted);
            final List<File> read = new ArrayList<>();
            for (Candidate c : consulted) {
                read.addAll(c.read);
                if (c.verdict != null) for (Path p : c.verdict.read) read.add(p.toFile());
            }
            final Charset charset = Charset.defaultCharset();
            return new Answer(chosen.answer, chosen.text.getBytes(charset), madeFrom(classFile, read, start));
        } catch (Cold e) {
            return Answer.cold(e.getMessage());
        }
    }

    private Candidate choose(Choice choice, String classFile, String workingFolder, long deadline,
                             List<Candidate> consulted) throws Cold {
        switch (choice) {
            case PROCYON:
                return consult(Kind.PROCYON, classFile, workingFolder, consulted);
            case VINEFLOWER:
                return consult(Kind.VINEFLOWER, classFile, workingFolder, consulted);
            case CFR:
                return consult(Kind.CFR, classFile, workingFolder, consulted);
            case FAST:
                return unchecked(classFile, workingFolder, consulted);
            default:
                break;
        }
        final String name = checkedClass(classFile);
        if (name == null) return unchecked(classFile, workingFolder, consulted);
        for (Kind kind : Kind.values()) {
            if (kind == Kind.VINEFLOWER_WITHOUT_PATTERNS && !hasPattern(consulted.get(0))) continue;
            final Candidate c = consult(kind, classFile, workingFolder, consulted);
            if (!c.source()) continue;
            c.verdict = check().check(name, c.text, PackageTree.around(Path.of(classFile), name),
                                      deadline - System.currentTimeMillis() - CHECK_MARGIN_MS);
            if (!c.verdict.outcome.checked) return withoutChecks(consulted);
            if (c.verdict.sound() && c.whole()) return c;
        }
        final Candidate repaired = repaired(name, classFile, deadline, consulted);
        if (repaired != null) return repaired;
        for (Candidate c : consulted) {
            if (c.verdict != null && c.verdict.sound()) return c;
        }
        Candidate fewest = null;
        for (Candidate c : consulted) {
            if (c.verdict == null) continue;
            if (fewest == null || c.verdict.ownErrors < fewest.verdict.ownErrors
                    || (c.verdict.ownErrors == fewest.verdict.ownErrors && c.whole() && !fewest.whole()))
                fewest = c;
        }
        return fewest != null ? fewest : consulted.get(0);
    }

    // Whether a source has an instanceof pattern: "x instanceof Type name", with or without
    // type arguments.
    private static boolean hasPattern(Candidate c) {
        return c.source() && PATTERN.matcher(c.text).find();
    }

    private static final Pattern PATTERN = Pattern.compile(
            "\\binstanceof\\s+[\\w.$]+(?:<[^;(){}]*>)?(?:\\[\\])*\\s+[\\w$]+\\s*[)&|?:;]");

    // The first whole source, in turn, that compiles once the casts its decompiler lost are put
    // back (CastRepair); null where none does.
    private Candidate repaired(String name, String classFile, long deadline, List<Candidate> consulted) {
        for (Candidate c : consulted) {
            if (c.verdict == null || !c.whole()) continue;
            for (boolean viaObject : new boolean[] {false, true}) {
                String text = c.text;
                Verdict verdict = c.verdict;
                // A repair can show mismatches that the ones before hid: a second round for them.
                for (int round = 0; round < REPAIR_ROUNDS; round++) {
                    final String fixed = CastRepair.repaired(text, verdict, viaObject);
                    if (fixed == null) break;
                    verdict = check().check(name, fixed, PackageTree.around(Path.of(classFile), name),
                                            deadline - System.currentTimeMillis() - CHECK_MARGIN_MS);
                    if (!verdict.outcome.checked) return null;
                    text = fixed;
                    if (verdict.sound()) {
                        final Candidate made = new Candidate(c.kind, Answer.SOURCE, text, false, c.read);
                        made.verdict = verdict;
                        return made;
                    }
                }
            }
        }
        return null;
    }

    private static final int REPAIR_ROUNDS = 2;

    // A check must leave this much of the class file's time for the answer to reach jad.
    private static final long CHECK_MARGIN_MS = 1_000;

    // The class whose source is checked, or null where none is: a nested class (its own source
    // does not compile alone), a package-info or module-info, a file that does not read as a
    // class.
    private static String checkedClass(String classFile) {
        final byte[] bytes;
        try {
            bytes = Files.readAllBytes(Path.of(classFile));
        } catch (IOException | RuntimeException e) {
            return null;
        }
        final String name = ClassName.of(bytes);
        if (name == null || name.equals("module-info") || name.equals("package-info") || name.endsWith("/package-info"))
            return null;
        return ClassName.isNested(bytes) ? null : name;
    }

    // The rule where no check is made: Vineflower's source when whole, else Procyon's when whole.
    private Candidate unchecked(String classFile, String workingFolder, List<Candidate> consulted) throws Cold {
        final Candidate first = consult(Kind.VINEFLOWER, classFile, workingFolder, consulted);
        if (first.whole()) return first;
        final Candidate second = consult(Kind.PROCYON, classFile, workingFolder, consulted);
        return second.whole() ? second : withoutChecks(consulted);
    }

    // Among the sources made, as where no check is made: the first whole one, else the first.
    private static Candidate withoutChecks(List<Candidate> consulted) {
        for (Candidate c : consulted) {
            if (c.whole()) return c;
        }
        for (Candidate c : consulted) {
            if (c.source()) return c;
        }
        return consulted.get(0);
    }

    private CompileCheck check() {
        if (check == null) check = new CompileCheck();
        return check;
    }

    private Candidate consult(Kind kind, String classFile, String workingFolder, List<Candidate> consulted)
            throws Cold {
        final Candidate c = decompile(kind, classFile, workingFolder);
        consulted.add(c);
        return c;
    }

    private Candidate decompile(Kind kind, String classFile, String workingFolder) throws Cold {
        final Engine.Result result;
        try {
            Engine engine = engines.get(kind);
            if (engine == null) {
                engine = makers.get(kind).make();
                engines.put(kind, engine);
            }
            // Only Procyon looks for classes below a working folder.
            result = engine.decompile(classFile, kind == Kind.PROCYON ? workingFolder : null);
        } catch (VirtualMachineError e) {
            engines.clear();  // after the VM ran out of memory or stack, their state is unknown
            throw new Cold(failure(e));
        } catch (Throwable t) {
            engines.remove(kind);  // its state is unknown: the next class file gets a new one
            // Procyon failing outside a method body could not be loaded or met what a fresh VM may
            // do better with; another decompiler's failure is that decompiler's answer.
            if (kind == Kind.PROCYON && !fresh) throw new Cold(failure(t));
            return new Candidate(kind, Answer.NO_SOURCE, kind.label + " failed on " + classFile + ": " + t, false,
                                 List.of());
        }
        if (result.kind == Answer.COLD) throw new Cold(result.text);
        if (kind != Kind.PROCYON) return new Candidate(kind, result.kind, result.text, result.partial, result.read);
        // Procyon's traces without its callers' frames, and its package-info as a compiler takes it.
        if (result.kind == Answer.NO_SOURCE)
            return new Candidate(kind, Answer.NO_SOURCE, Traces.trace(result.text), false, result.read);
        String text = Traces.inSource(result.text);
        if (result.packageInfo) text = PackageInfo.rewrite(text);
        return new Candidate(kind, Answer.SOURCE, text, result.partial, result.read);
    }

    static String failure(Throwable t) {
        if (t instanceof OutOfMemoryError) return "the decompiler ran out of memory";
        return "the decompiler failed: " + t;
    }

    // The stamps of the class file, of every file read for it and of their folders (a
    // class added beside them could change the source). Empty when one of them changed
    // while it was decompiled, or cannot be stamped: such an answer is not held.
    private static List<FileStamp> madeFrom(String classFile, List<File> read, long start) {
        final Set<Path> paths = new LinkedHashSet<>();
        paths.add(Path.of(classFile));
        for (File file : read) paths.add(file.toPath());
        for (Path path : List.copyOf(paths)) {
            if (path.getParent() != null) paths.add(path.getParent());
        }
        final List<FileStamp> stamps = new ArrayList<>(paths.size());
        for (Path path : paths) {
            final FileStamp stamp = FileStamp.of(path);
            if (stamp == null || stamp.changedSince(start)) return List.of();
            stamps.add(stamp);
        }
        return stamps;
    }
}
