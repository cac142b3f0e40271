package demo.modern21;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;

// A JSON tree as a sealed interface of records, rendered and queried with pattern-matching
// switches: nested record patterns, guards, var patterns and exhaustiveness without default.
public final class Json {
    public sealed interface Value permits Null, Bool, Num, Text, Array, Obj {}

    public enum Null implements Value { INSTANCE }

    public record Bool(boolean value) implements Value {}

    public record Num(double value) implements Value {}

    public record Text(String value) implements Value {}

    public record Array(List<Value> items) implements Value {
        public Array {
            items = List.copyOf(items);
        }
    }

    public record Obj(Map<String, Value> fields) implements Value {
        public Obj {
            fields = new LinkedHashMap<>(fields);
        }
    }

    private Json() {}

    public static String render(Value value) {
        return switch (value) {
            case Null n -> "null";
            case Bool(boolean b) -> Boolean.toString(b);
            case Num(double d) when d == Math.rint(d) && Math.abs(d) < 1e15 -> Long.toString((long) d);
            case Num(double d) -> Double.toString(d);
            case Text(String s) -> quote(s);
            case Array(List<Value> items) when items.isEmpty() -> "[]";
            case Array(var items) -> items.stream().map(Json::render).collect(Collectors.joining(",", "[", "]"));
            case Obj(var fields) -> fields.entrySet().stream()
                    .map(e -> quote(e.getKey()) + ":" + render(e.getValue()))
                    .collect(Collectors.joining(",", "{", "}"));
        };
    }

    static String quote(String s) {
        final StringBuilder out = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            switch (c) {
                case '"' -> out.append("\\\"");
                case '\\' -> out.append("\\\\");
                case '\n' -> out.append("\\n");
                default -> {
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
                }
            }
        }
        return out.append('"').toString();
    }

    // The value at a path of field names and indexes: "a.0.b".
    public static Value at(Value root, String path) {
        Value here = root;
        for (String step : path.split("\\.")) {
            here = switch (here) {
                case Obj(var fields) when fields.containsKey(step) -> fields.get(step);
                case Array(var items) when step.chars().allMatch(Character::isDigit)
                        && Integer.parseInt(step) < items.size() -> items.get(Integer.parseInt(step));
                default -> Null.INSTANCE;
            };
        }
        return here;
    }

    public static int depth(Value value) {
        return switch (value) {
            case Array(var items) -> 1 + items.stream().mapToInt(Json::depth).max().orElse(0);
            case Obj(var fields) -> 1 + fields.values().stream().mapToInt(Json::depth).max().orElse(0);
            case Null n -> 0;
            case Bool b -> 0;
            case Num n -> 0;
            case Text t -> 0;
        };
    }

    // Pairs of a name and a number: [{"name": "x", "n": 1}, ...]
    public static Map<String, Double> pairs(Value value) {
        final Map<String, Double> out = new LinkedHashMap<>();
        if (value instanceof Array(var items)) {
            for (Value item : items) {
                if (item instanceof Obj(var fields)
                        && fields.get("name") instanceof Text(var name)
                        && fields.get("n") instanceof Num(var n)) {
                    out.put(name, n);
                }
            }
        }
        return out;
    }

    public static Value of(Object o) {
        return switch (o) {
            case null -> Null.INSTANCE;
            case Value v -> v;
            case Boolean b -> new Bool(b);
            case Number n -> new Num(n.doubleValue());
            case CharSequence s -> new Text(s.toString());
            case List<?> list -> {
                final List<Value> items = new ArrayList<>();
                for (Object item : list) items.add(of(item));
                yield new Array(items);
            }
            case Map<?, ?> map -> {
                final Map<String, Value> fields = new LinkedHashMap<>();
                map.forEach((k, v) -> fields.put(String.valueOf(k), of(v)));
                yield new Obj(fields);
            }
            default -> new Text(o.toString());
        };
    }
}
