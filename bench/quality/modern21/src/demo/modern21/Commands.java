package demo.modern21;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.SequencedMap;

// A command interpreter: a sealed interface that an enum and records implement, qualified enum
// constants as case labels beside patterns, case null and default together, strings in a
// pattern switch, and the sequenced collections of Java 21.
public class Commands {
    public sealed interface Command permits Simple, Move, Say, Repeat {}

    public enum Simple implements Command { STOP, HELP, UNDO }

    public record Move(int dx, int dy) implements Command {}

    public record Say(String text) implements Command {}

    public record Repeat(int times, Command command) implements Command {}

    private final List<String> history = new ArrayList<>();
    private final SequencedMap<String, Integer> positions = new LinkedHashMap<>();
    private int x;
    private int y;

    public String run(Command command) {
        final String result = switch (command) {
            case Simple.STOP -> "stopped";
            case Simple.HELP -> "commands: stop, help, undo, move, say, repeat";
            case Simple.UNDO -> {
                if (history.isEmpty()) yield "nothing to undo";
                yield "undid " + history.removeLast();
            }
            case Move(var dx, var dy) when dx == 0 && dy == 0 -> "stayed";
            case Move(var dx, var dy) -> {
                x += dx;
                y += dy;
                positions.putLast(x + "," + y, history.size());
                yield "at " + x + "," + y;
            }
            case Say(String text) when text.isBlank() -> "said nothing";
            case Say(String text) -> "said " + text;
            case Repeat(int times, Repeat inner) -> "nested repeat of " + times;
            case Repeat(int times, var inner) -> {
                final StringBuilder out = new StringBuilder();
                for (int i = 0; i < times; ++i) out.append(i == 0 ? "" : "; ").append(run(inner));
                yield out.toString();
            }
        };
        history.addLast(result);
        return result;
    }

    public static Command parse(String line) {
        final String[] words = line == null ? new String[0] : line.strip().split("\\s+", 2);
        final String verb = words.length == 0 ? null : words[0];
        return switch (verb) {
            case null -> Simple.HELP;
            case "stop", "quit" -> Simple.STOP;
            case "undo" -> Simple.UNDO;
            case "say" -> new Say(words.length > 1 ? words[1] : "");
            case String s when s.startsWith("move") && words.length > 1 -> {
                final String[] parts = words[1].split(",");
                yield new Move(Integer.parseInt(parts[0].strip()), Integer.parseInt(parts[1].strip()));
            }
            default -> Simple.HELP;
        };
    }

    public static String kind(Object o) {
        return switch (o) {
            case Simple s -> "simple " + s.name().toLowerCase();
            case Command c -> "command " + c.getClass().getSimpleName();
            case null, default -> "not a command";
        };
    }

    public String lastPosition() {
        return positions.isEmpty() ? "none" : positions.lastEntry().getKey();
    }

    public List<String> newestFirst() {
        return history.reversed();
    }

    public String first() {
        return history.isEmpty() ? "" : history.getFirst();
    }
}
