package brindle.quality;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.List;

// Short programs the benchmark asks something (dpkg, a JDK's version).
final class Commands {
    record Result(int status, String stdout) {}

    private Commands() {}

    static Result run(String... command) throws IOException, InterruptedException {
        final Process process = new ProcessBuilder(List.of(command))
                .redirectError(ProcessBuilder.Redirect.DISCARD).start();
        process.getOutputStream().close();
        final String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        return new Result(process.waitFor(), out);
    }

    static String output(String... command) throws IOException, InterruptedException {
        final Result result = run(command);
        if (result.status() != 0) throw new IOException(String.join(" ", command) + " failed");
        return result.stdout();
    }
}
