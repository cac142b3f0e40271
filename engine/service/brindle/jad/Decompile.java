package brindle.jad;

import java.util.concurrent.atomic.AtomicReference;
import java.util.logging.ConsoleHandler;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.Logger;

// What the service and a cold run share around a decompile: the thread it runs on and the
// logging the decompilers see.
final class Decompile {
    // Every decompile runs on a thread of this stack size, so that a deep method
    // overflows (or not) alike in the service and in a cold run.
    static final long STACK_SIZE = 16L << 20;

    private Decompile() {}

    // The logging Procyon's command line sets up when started without options:
    // severe records only, to stderr (which goes nowhere in both modes).
    static void configureLogging() {
        final Logger global = Logger.getGlobal();
        final Logger root = Logger.getAnonymousLogger().getParent();
        for (Handler h : global.getHandlers()) global.removeHandler(h);
        for (Handler h : root.getHandlers()) root.removeHandler(h);
        global.setLevel(Level.SEVERE);
        root.setLevel(Level.SEVERE);
        final ConsoleHandler handler = new ConsoleHandler();
        handler.setLevel(Level.SEVERE);
        global.addHandler(handler);
        root.addHandler(handler);
    }

    // The time a cold run has for its class file: jad's, which jad hands on in the environment.
    static long coldTimeLimitMillis() {
        final String text = System.getenv("BRINDLE_JAD_TIMEOUT");
        try {
            if (text != null && !text.isEmpty()) return Math.max(1, Long.parseLong(text)) * 1000L;
        } catch (NumberFormatException e) {
            // jad refuses such a value before it starts java.
        }
        return DEFAULT_TIME_LIMIT_MS;
    }

    // jad's own default time limit for a class file.
    static final long DEFAULT_TIME_LIMIT_MS = 120_000;

    // A cold run: fresh decompilers on a decompiler thread of their own, Procyon looking for
    // classes below this process's working folder.
    static Answer once(Choice choice, String classFile) throws InterruptedException {
        final AtomicReference<Answer> answer = new AtomicReference<>();
        final long timeLimit = coldTimeLimitMillis();
        final Thread thread = new Thread(null, () -> {
            try {
                answer.set(new Decompiler().inFreshVm().answer(choice, classFile, null, timeLimit));
            } catch (Throwable t) {
                answer.set(Answer.cold(Decompiler.failure(t)));
            }
        }, "jad-decompiler", STACK_SIZE);
        thread.start();
        thread.join();
        return answer.get() != null ? answer.get() : Answer.cold("the decompiler ended without an answer");
    }
}
