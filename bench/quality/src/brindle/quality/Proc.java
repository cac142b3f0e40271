package brindle.quality;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

// What Linux's /proc tells about processes: processor time and who they are.
final class Proc {
    private static final double TICKS_PER_SECOND = ticksPerSecond();

    private Proc() {}

    // The processor time (user and system, seconds) of this program's children that have been
    // waited for, and of theirs: the jad runs and what each of them waited for.
    static double childrenCpuSeconds() throws IOException {
        final String[] fields = statFields(Path.of("/proc/self/stat"));
        return (Long.parseLong(fields[13]) + Long.parseLong(fields[14])) / TICKS_PER_SECOND;
    }

    // A running process's own processor time, seconds; -1 when it is gone.
    static double cpuSeconds(long pid) {
        try {
            final String[] fields = statFields(Path.of("/proc", Long.toString(pid), "stat"));
            if (fields[0].equals("Z")) return -1;
            return (Long.parseLong(fields[11]) + Long.parseLong(fields[12])) / TICKS_PER_SECOND;
        } catch (IOException | RuntimeException e) {
            return -1;
        }
    }

    // The processes still alive (not zombies) whose command line or environment holds `text`.
    static List<Long> processesMentioning(String text) {
        final List<Long> found = new ArrayList<>();
        final long self = ProcessHandle.current().pid();
        try (DirectoryStream<Path> all = Files.newDirectoryStream(Path.of("/proc"), "[0-9]*")) {
            for (Path process : all) {
                final long pid = Long.parseLong(process.getFileName().toString());
                if (pid == self || cpuSeconds(pid) < 0) continue;
                if (holds(process.resolve("cmdline"), text) || holds(process.resolve("environ"), text))
                    found.add(pid);
            }
        } catch (IOException e) {
            // /proc unreadable: nothing found.
        }
        return found;
    }

    private static boolean holds(Path file, String text) {
        try {
            return new String(Files.readAllBytes(file), StandardCharsets.UTF_8).contains(text);
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }

    // The fields of a stat file after the command's name, which may hold blanks and
    // parentheses: [0] is the state, [11] utime, [12] stime, [13] cutime, [14] cstime.
    private static String[] statFields(Path stat) throws IOException {
        final String text = Files.readString(stat, StandardCharsets.US_ASCII);
        return text.substring(text.lastIndexOf(')') + 2).trim().split(" +");
    }

    private static double ticksPerSecond() {
        try {
            final Process getconf = new ProcessBuilder("getconf", "CLK_TCK").redirectErrorStream(true).start();
            final String out = new String(getconf.getInputStream().readAllBytes(), StandardCharsets.US_ASCII).trim();
            getconf.waitFor();
            return Double.parseDouble(out);
        } catch (IOException | InterruptedException | NumberFormatException e) {
            return 100;
        }
    }
}
