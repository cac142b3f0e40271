package demo.modern21;

import java.time.Duration;
import java.time.Instant;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

// Events of a drawing program: nested record patterns in instanceof and in switch statements,
// yield from pattern cases, generic records in patterns, and virtual threads in a
// try-with-resources.
public class Events {
    public record Point(int x, int y) {}

    public record Box(Point topLeft, Point bottomRight) {}

    public sealed interface Event permits Click, Drag, Key, Batch {}

    public record Click(Point at, int button) implements Event {}

    public record Drag(Point from, Point to, Duration took) implements Event {}

    public record Key(char character, boolean shift) implements Event {}

    public record Batch(List<Event> events, Instant at) implements Event {}

    public record Pair<A, B>(A first, B second) {}

    private final List<String> log = new ArrayList<>();

    public void handle(Event event) {
        switch (event) {
            case Click(Point(var x, var y), int button) when button == 3 -> log.add("menu at " + x + "," + y);
            case Click(Point p, int button) -> log.add("click " + button + " at " + p);
            case Drag(Point(int x1, int y1), Point(int x2, int y2), Duration took)
                    when took.toMillis() < 100 && Math.abs(x2 - x1) + Math.abs(y2 - y1) > 50 -> log.add("flick");
            case Drag(var from, var to, var took) -> log.add("drag " + from + " to " + to + " in " + took.toMillis() + " ms");
            case Key(char c, boolean shift) when shift -> log.add("key " + Character.toUpperCase(c));
            case Key(char c, boolean shift) -> log.add("key " + c);
            case Batch(var events, var at) -> {
                log.add("batch of " + events.size() + " at " + at);
                for (Event inner : events) handle(inner);
            }
        }
    }

    public static int area(Object shape) {
        if (shape instanceof Box(Point(var x1, var y1), Point(var x2, var y2))) return Math.abs((x2 - x1) * (y2 - y1));
        return 0;
    }

    public static String order(Pair<?, ?> pair) {
        return switch (pair) {
            case Pair<?, ?>(Integer a, Integer b) when a <= b -> "ascending";
            case Pair<?, ?>(Integer a, Integer b) -> "descending";
            case Pair<?, ?>(String a, String b) -> {
                final int c = a.compareTo(b);
                yield c < 0 ? "before" : c == 0 ? "same" : "after";
            }
            case Pair<?, ?>(var a, var b) -> "unrelated " + a + " and " + b;
        };
    }

    public static List<Integer> lengths(List<String> words) throws InterruptedException, ExecutionException {
        final List<Future<Integer>> futures = new ArrayList<>();
        try (ExecutorService executor = Executors.newVirtualThreadPerTaskExecutor()) {
            for (String word : words) futures.add(executor.submit(word::length));
        }
        final List<Integer> lengths = new ArrayList<>();
        for (Future<Integer> future : futures) lengths.add(future.get());
        return lengths;
    }

    public List<String> log() {
        return log;
    }
}
