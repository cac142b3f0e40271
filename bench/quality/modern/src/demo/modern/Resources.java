package demo.modern;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.Closeable;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.locks.ReentrantLock;

// Try-with-resources with several resources, an existing variable as a resource and suppressed
// exceptions; try/finally with returns, multi-catch, rethrow and a lock.
public class Resources {
    public static final class Tracked implements AutoCloseable {
        private final String name;
        private final List<String> log;
        private final boolean failOnClose;

        public Tracked(String name, List<String> log, boolean failOnClose) {
            this.name = name;
            this.log = log;
            this.failOnClose = failOnClose;
            log.add("open " + name);
        }

        public void use() {
            log.add("use " + name);
        }

        @Override
        public void close() throws IOException {
            log.add("close " + name);
            if (failOnClose) throw new IOException("cannot close " + name);
        }
    }

    private final List<String> log = new ArrayList<>();
    private final ReentrantLock lock = new ReentrantLock();

    public List<String> useBoth(boolean failFirst, boolean failSecond) {
        try (Tracked first = new Tracked("first", log, failFirst);
             Tracked second = new Tracked("second", log, failSecond)) {
            first.use();
            second.use();
            throw new IllegalStateException("work failed");
        } catch (IllegalStateException e) {
            for (Throwable suppressed : e.getSuppressed()) log.add("suppressed " + suppressed.getMessage());
        } catch (IOException e) {
            log.add("close failed " + e.getMessage());
        }
        return log;
    }

    public static byte[] copy(byte[] data) throws IOException {
        final InputStream in = new ByteArrayInputStream(data);
        final ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (in; OutputStream target = out) {
            in.transferTo(target);
        }
        return out.toByteArray();
    }

    public static String readAll(InputStream in) {
        try (in) {
            return new String(in.readAllBytes(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @SuppressWarnings("finally")
    public static int finallyWins() {
        int attempts = 0;
        try {
            ++attempts;
            return attempts;
        } finally {
            attempts += 10;
        }
    }

    public static int parseOr(String text, int fallback) {
        try {
            return Integer.parseInt(text.strip());
        } catch (NumberFormatException | NullPointerException e) {
            return fallback;
        } finally {
            Thread.onSpinWait();
        }
    }

    public int locked(Closeable target) throws IOException {
        lock.lock();
        try {
            if (target == null) return -1;
            target.close();
            return log.size();
        } catch (IOException e) {
            log.add("rethrown " + e.getMessage());
            throw e;
        } finally {
            lock.unlock();
        }
    }

    public static void closeAll(List<? extends AutoCloseable> resources) throws Exception {
        Exception first = null;
        for (AutoCloseable resource : resources) {
            try {
                resource.close();
            } catch (Exception e) {
                if (first == null) first = e;
                else first.addSuppressed(e);
            }
        }
        if (first != null) throw first;
    }
}
