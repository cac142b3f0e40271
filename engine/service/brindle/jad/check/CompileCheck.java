package brindle.jad.check;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.SynchronousQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

// Whether a source a decompiler wrote compiles: compiled in memory, nothing written, against
// the class's package tree (without its own class files: the source must stand alone) and the
// running JDK's classes, as the Java release of the class file (clamped to what the compiler
// knows), with each error classified as the engine's own or environmental (Classifier).
//
// One CompileCheck for each decompiler thread: it is used by one thread at a time, and keeps
// its compiler's state (the file manager and its view of the JDK, or ecj's parsed JDK classes)
// from one check to the next. Different CompileChecks may run at once.
//
// check() never throws and returns by the deadline it is given. The compile runs on the
// CompileCheck's own thread (of Decompile's stack size, so that a deep expression needs no
// more than a decompile): neither compiler can be stopped from outside, so at the deadline the
// caller is answered TIMED_OUT and the compiler is told to give up; it ends at its next call
// back into the check (it makes one for every class it looks up, javac also between phases),
// and its thread ends with it. The next check starts a new thread with a new compiler. While
// MAX_ABANDONED given-up compiles have not ended (one stuck in a single huge method), checks
// answer BUSY rather than start more of them.
public final class CompileCheck implements AutoCloseable {
    // Sources larger than this are not checked (TOO_LARGE): a check of one takes seconds.
    public static final int MAX_SOURCE_CHARS = 1 << 20;
    static final int MAX_ABANDONED = 2;
    static final long STACK_SIZE = 16L << 20;

    // Which compiler checks: ecj, which the service carries, so that a JDK and a JRE choose the
    // same sources, and which checks a source in a fraction of javac's time (a batch checks most
    // of its class files); javac where the system property brindle.check.compiler=javac asks
    // for it and the runtime has it (a JDK).
    public enum Compiler {
        JAVAC,
        ECJ;

        public static final String PROPERTY = "brindle.check.compiler";
        private static final Compiler CHOSEN = choose();

        // The one this service uses, decided once.
        public static Compiler chosen() {
            return CHOSEN;
        }

        private static Compiler choose() {
            return choose(System.getProperty(PROPERTY, ""), hasJavac());
        }

        static Compiler choose(String forced, boolean hasJavac) {
            return forced.trim().toLowerCase(Locale.ROOT).equals("javac") && hasJavac ? JAVAC : ECJ;
        }

        static boolean hasJavac() {
            try {
                return javax.tools.ToolProvider.getSystemJavaCompiler() != null;
            } catch (LinkageError e) {
                return false;  // a runtime without javax.tools
            }
        }

        String label() {
            return this == JAVAC ? "javac" : "ecj";
        }
    }

    private final Compiler compiler;
    private Worker worker;                              // the one for the next check
    private final List<Worker> abandoned = new ArrayList<>();  // still running given-up checks

    public CompileCheck() {
        this(Compiler.chosen());
    }

    public CompileCheck(Compiler compiler) {
        this.compiler = compiler;
    }

    public Compiler compiler() {
        return compiler;
    }

    // Checks the source `source` a decompiler wrote for the top-level class `className`
    // (p/q/Outer or p.q.Outer; its nested classes folded in), against `tree`, within
    // `budgetMillis`.
    public Verdict check(String className, String source, PackageTree tree, long budgetMillis) {
        final long start = System.nanoTime();
        final String label = compiler.label();
        if (source.length() > MAX_SOURCE_CHARS) {
            return Verdict.notChecked(Verdict.Outcome.TOO_LARGE, label,
                                      source.length() + " characters, more than " + MAX_SOURCE_CHARS, 0);
        }
        if (budgetMillis <= 0) return Verdict.notChecked(Verdict.Outcome.TIMED_OUT, label, "no time was left", 0);
        abandoned.removeIf(w -> !w.thread.isAlive());
        if (abandoned.size() >= MAX_ABANDONED) {
            return Verdict.notChecked(Verdict.Outcome.BUSY, label, abandoned.size() + " compiles given up still run",
                                      System.nanoTime() - start);
        }
        if (worker == null || !worker.thread.isAlive()) worker = new Worker(compiler);
        final long deadline = start + TimeUnit.MILLISECONDS.toNanos(budgetMillis);
        final Job job = new Job(className, source, tree, deadline, start);
        try {
            if (!worker.jobs.offer(job, Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS))
                return giveUp(job, label, "the compiler's thread did not take it", start);
            return job.verdict.get(Math.max(0, deadline - System.nanoTime()), TimeUnit.NANOSECONDS);
        } catch (TimeoutException e) {
            return giveUp(job, label, "after " + budgetMillis + " ms", start);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return giveUp(job, label, "the waiting thread was interrupted", start);
        } catch (ExecutionException | RuntimeException e) {
            return Verdict.notChecked(Verdict.Outcome.CRASHED, label, String.valueOf(e), System.nanoTime() - start);
        }
    }

    private Verdict giveUp(Job job, String label, String reason, long start) {
        job.cancel();
        // The compiler may have answered in the meantime.
        final Verdict done = job.verdict.getNow(null);
        if (done != null) return done;
        worker.retire();
        abandoned.add(worker);
        worker = null;
        return Verdict.notChecked(Verdict.Outcome.TIMED_OUT, label, reason, System.nanoTime() - start);
    }

    // Ends the idle thread; one still running a given-up check ends when it does.
    @Override
    public void close() {
        if (worker != null) worker.retire();
        worker = null;
    }

    private static final class Job {
        final String className;
        final String source;
        final PackageTree tree;
        final long deadline;
        final long start;
        final CompletableFuture<Verdict> verdict = new CompletableFuture<>();
        private volatile Unit unit;
        private volatile boolean cancelled;

        Job(String className, String source, PackageTree tree, long deadline, long start) {
            this.className = className;
            this.source = source;
            this.tree = tree;
            this.deadline = deadline;
            this.start = start;
        }

        void cancel() {
            cancelled = true;
            final Unit u = unit;
            if (u != null) u.cancel();
        }

        Unit unit(Backend backend) {
            final Unit u = new Unit(className, source, tree, backend.lowest(), backend.newest(), deadline);
            unit = u;
            if (cancelled) u.cancel();
            return u;
        }
    }

    // Ends a worker waiting for work.
    private static final Job END = new Job("", "", null, 0, 0);

    // The thread that runs one CompileCheck's compiles, with the compiler it keeps.
    private static final class Worker {
        final SynchronousQueue<Job> jobs = new SynchronousQueue<>();
        final Thread thread;
        private final Compiler compiler;
        private volatile boolean retired;
        private Backend backend;
        private Backend newer;  // ecj, for class files of a release javac does not know

        Worker(Compiler compiler) {
            this.compiler = compiler;
            thread = new Thread(null, this::run, "jad-check", STACK_SIZE);
            thread.setDaemon(true);
            thread.start();
        }

        // No more jobs: the thread ends once the one in hand (if any) is over. It is not
        // interrupted: an interrupt inside a compile would close the file channels it reads,
        // the JDK's run-time image among them.
        void retire() {
            retired = true;
            jobs.offer(END);  // taken only by a thread waiting for work
        }

        private void run() {
            while (!retired) {
                final Job job;
                try {
                    job = jobs.take();
                } catch (InterruptedException e) {
                    continue;
                }
                if (job != END) job.verdict.complete(run(job));
            }
        }

        private Verdict run(Job job) {
            final String label = compiler.label();
            Unit unit = null;
            try {
                if (backend == null) backend = compiler == Compiler.JAVAC ? new JavacBackend() : new EcjBackend();
                Backend use = backend;
                unit = job.unit(use);
                // A class file of a later release than the running JDK's javac knows (Java 21 on a
                // JDK 17): its source is written in that release's language, which ecj may know.
                if (unit.release > use.newest()) {
                    if (newer == null) newer = new EcjBackend();
                    if (newer.newest() > use.newest()) {
                        use = newer;
                        unit = job.unit(use);
                    }
                }
                final List<Finding> findings = use.compile(unit);
                final List<Verdict.Problem> problems = new Classifier(unit).classify(findings);
                return Verdict.of(use.name(), problems, System.nanoTime() - job.start, unit.readFiles());
            } catch (Throwable t) {
                if (unit != null && unit.cancelled() || causedByCancel(t)) {
                    return Verdict.notChecked(Verdict.Outcome.TIMED_OUT, label, "the compiler was stopped",
                                              System.nanoTime() - job.start);
                }
                // A compiler that failed starts afresh for the next check.
                backend = null;
                newer = null;
                final String reason = causedBy(t, StackOverflowError.class) ? "the compiler ran out of stack"
                                      : causedBy(t, OutOfMemoryError.class) ? "the compiler ran out of memory"
                                      : String.valueOf(t);
                return Verdict.notChecked(Verdict.Outcome.CRASHED, label, reason, System.nanoTime() - job.start);
            }
        }

        private static boolean causedByCancel(Throwable t) {
            return causedBy(t, Unit.Cancelled.class);
        }

        // javac hands on what its callbacks or its own code threw wrapped in its exceptions.
        private static boolean causedBy(Throwable t, Class<? extends Throwable> kind) {
            int depth = 0;
            for (Throwable c = t; c != null && depth < 16; c = c.getCause(), depth++) {
                if (kind.isInstance(c)) return true;
            }
            return false;
        }
    }
}
