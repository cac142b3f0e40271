package brindle.quality;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Properties;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

// The machine a run measured on, for the head of the report: a table pasted elsewhere keeps
// what it was measured on. Samples the load average while the benchmark runs.
final class Machine {
    private final double loadAtStart = loadAverage();
    private double lowestLoad = loadAtStart;
    private double highestLoad = loadAtStart;
    private final ScheduledExecutorService sampler = Executors.newSingleThreadScheduledExecutor(task -> {
        final Thread thread = new Thread(task, "load sampler");
        thread.setDaemon(true);
        return thread;
    });

    Machine() {
        sampler.scheduleAtFixedRate(this::sample, 5, 5, TimeUnit.SECONDS);
    }

    private synchronized void sample() {
        final double load = loadAverage();
        lowestLoad = Math.min(lowestLoad, load);
        highestLoad = Math.max(highestLoad, load);
    }

    // "Intel(R) Xeon(R) Processor, 2 cores, 23.5 GiB, Debian GNU/Linux 12 (bookworm)"
    static String description() {
        return String.format("%s, %d cores, %.1f GiB, %s", cpuModel(), Runtime.getRuntime().availableProcessors(),
                memoryGiB(), osName());
    }

    // "load average (1 minute) 0.41 at the start, 2.10 at the end, 0.38 to 2.95 during the run"
    synchronized String load() {
        sampler.shutdownNow();
        final double atEnd = loadAverage();
        lowestLoad = Math.min(lowestLoad, atEnd);
        highestLoad = Math.max(highestLoad, atEnd);
        return String.format("load average (1 minute) %.2f at the start, %.2f at the end, %.2f to %.2f during the run",
                loadAtStart, atEnd, lowestLoad, highestLoad);
    }

    // "OpenJDK 17.0.15 (Debian), /usr/lib/jvm/java-17-openjdk-amd64"
    static String jdk(Path home) {
        final Properties release = new Properties();
        try (var in = Files.newBufferedReader(home.resolve("release"), StandardCharsets.UTF_8)) {
            release.load(in);
        } catch (IOException e) {
            return home.toString();
        }
        final String version = unquote(release.getProperty("JAVA_VERSION", "?"));
        final String vendor = unquote(release.getProperty("IMPLEMENTOR", ""));
        return "JDK " + version + (vendor.isEmpty() ? "" : " (" + vendor + ")") + ", " + home;
    }

    static int feature(Path home) {
        final Properties release = new Properties();
        try (var in = Files.newBufferedReader(home.resolve("release"), StandardCharsets.UTF_8)) {
            release.load(in);
            return Integer.parseInt(unquote(release.getProperty("JAVA_VERSION", "0")).split("[.+-]")[0]);
        } catch (IOException | NumberFormatException e) {
            return 0;
        }
    }

    private static String unquote(String value) {
        return value.replaceAll("^\"|\"$", "");
    }

    private static double loadAverage() {
        try {
            return Double.parseDouble(Files.readString(Path.of("/proc/loadavg")).split(" ")[0]);
        } catch (IOException | RuntimeException e) {
            return Double.NaN;
        }
    }

    private static String cpuModel() {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/cpuinfo"))) {
                if (line.startsWith("model name")) return line.substring(line.indexOf(':') + 1).strip();
            }
        } catch (IOException e) {
            // Below: unknown.
        }
        return System.getProperty("os.arch");
    }

    private static double memoryGiB() {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/meminfo"))) {
                if (line.startsWith("MemTotal:")) return Long.parseLong(line.replaceAll("\\D", "")) / 1048576.0;
            }
        } catch (IOException | NumberFormatException e) {
            // Below: unknown.
        }
        return Double.NaN;
    }

    private static String osName() {
        try {
            for (String line : Files.readAllLines(Path.of("/etc/os-release"))) {
                if (line.startsWith("PRETTY_NAME=")) return unquote(line.substring("PRETTY_NAME=".length()));
            }
        } catch (IOException e) {
            // Below: the kernel's name.
        }
        return System.getProperty("os.name");
    }
}
