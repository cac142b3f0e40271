package brindle.jad;

import brindle.jad.vineflower.VineflowerEngine;
import java.io.File;
import java.nio.charset.Charset;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

// The decompilers of one thread of the service, and the rule that chooses whose source is
// written. Each decompiler is made when it is first needed and kept for the next class file;
// one whose state is unknown after a failure is made afresh. Called by one thread at a time,
// alike in the service and in a cold run, so that a source is the same bytes in both.
//
// By default Vineflower decompiles first. Where it gives no source, or a source with a method
// or class it marked as not decompiled, Procyon decompiles the class file too, and Procyon's
// source is written only when it is whole (no method it could not decompile, no helper it
// writes for an invokedynamic it does not know). Otherwise Vineflower's marked source is
// written; with none, Procyon's partial one; with neither, Vineflower's reason.
final class Decompiler implements Scheduler.Decompiling {
    /** Makes one decompiler. */
    interface Maker {
        Engine make() throws Exception;
    }

    private final Maker makeVineflower;
    private final Maker makeProcyon;
    private Engine vineflower;
    private Engine procyon;

    Decompiler() {
        this(VineflowerEngine::new, EngineLoader::newProcyon);
    }

    // With other decompilers (a test's).
    Decompiler(Maker vineflower, Maker procyon) {
        this.makeVineflower = vineflower;
        this.makeProcyon = procyon;
    }

    // One decompiler's result, finished, with the files it read.
    private record Candidate(byte kind, String text, boolean partial, List<File> read) {
        boolean whole() {
            return kind == Answer.SOURCE && !partial;
        }
    }

    // The engine failed in a way that a fresh VM may do better with.
    private static final class Cold extends Exception {
        private static final long serialVersionUID = 1L;

        Cold(String reason) {
            super(reason, null, false, false);
        }
    }

    @Override
    public Answer answer(Choice choice, String classFile, String workingFolder) {
        final long start = System.currentTimeMillis();
        final List<Candidate> consulted = new ArrayList<>();
        try {
            final Candidate chosen = choose(choice, classFile, workingFolder, consulted);
            final List<File> read = new ArrayList<>();
            for (Candidate c : consulted) read.addAll(c.read);
            final Charset charset = Charset.defaultCharset();
            return new Answer(chosen.kind, chosen.text.getBytes(charset), madeFrom(classFile, read, start));
        } catch (Cold e) {
            return Answer.cold(e.getMessage());
        }
    }

    private Candidate choose(Choice choice, String classFile, String workingFolder, List<Candidate> consulted)
            throws Cold {
        switch (choice) {
            case PROCYON:
                return consult(procyon(classFile, workingFolder), consulted);
            case VINEFLOWER:
                return consult(vineflower(classFile), consulted);
            default:
                break;
        }
        final Candidate first = consult(vineflower(classFile), consulted);
        if (first.whole()) return first;
        final Candidate second = consult(procyon(classFile, workingFolder), consulted);
        if (second.whole()) return second;
        if (first.kind == Answer.SOURCE) return first;
        if (second.kind == Answer.SOURCE) return second;
        return first;
    }

    private static Candidate consult(Candidate candidate, List<Candidate> consulted) {
        consulted.add(candidate);
        return candidate;
    }

    private Candidate vineflower(String classFile) throws Cold {
        try {
            if (vineflower == null) vineflower = makeVineflower.make();
            final Engine.Result result = vineflower.decompile(classFile, null);
            return new Candidate(result.kind, result.text, result.partial, result.read);
        } catch (VirtualMachineError e) {
            drop();
            throw new Cold(failure(e));
        } catch (Throwable t) {
            vineflower = null;
            return new Candidate(Answer.NO_SOURCE, "Vineflower failed on " + classFile + ": " + t, false, List.of());
        }
    }

    private Candidate procyon(String classFile, String workingFolder) throws Cold {
        final Engine.Result result;
        try {
            if (procyon == null) procyon = makeProcyon.make();
            result = procyon.decompile(classFile, workingFolder);
        } catch (Throwable t) {
            // Procyon could not be loaded, or failed outside a method body: a fresh VM may do
            // better.
            if (t instanceof VirtualMachineError) drop();
            procyon = null;
            throw new Cold(failure(t));
        }
        switch (result.kind) {
            case Answer.SOURCE: {
                String text = Traces.inSource(result.text);
                if (result.packageInfo) text = PackageInfo.rewrite(text);
                return new Candidate(Answer.SOURCE, text, result.partial, result.read);
            }
            case Answer.NO_SOURCE:
                return new Candidate(Answer.NO_SOURCE, Traces.trace(result.text), false, result.read);
            default:
                throw new Cold(result.text);
        }
    }

    // Lets every decompiler go: after the VM ran out of memory or stack, their state is unknown.
    private void drop() {
        vineflower = null;
        procyon = null;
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
