package demo.modern;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.TreeMap;
import java.util.function.BiFunction;
import java.util.function.Function;
import java.util.function.IntFunction;
import java.util.function.IntUnaryOperator;
import java.util.function.Supplier;
import java.util.function.UnaryOperator;
import java.util.stream.Collectors;
import java.util.stream.IntStream;
import java.util.stream.Stream;

// Method references of all four kinds (static, bound, unbound, constructor, also of arrays and
// super), lambdas that capture, return lambdas and call themselves through a field.
public class References {
    private final String prefix;
    private final Map<String, Integer> counts = new TreeMap<>();
    private IntUnaryOperator factorial;

    public References(String prefix) {
        this.prefix = prefix;
        this.factorial = n -> n <= 1 ? 1 : n * this.factorial.applyAsInt(n - 1);
    }

    public static List<Integer> parseAll(List<String> texts) {
        return texts.stream().map(String::strip).filter(s -> !s.isEmpty()).map(Integer::parseInt)
                .collect(Collectors.toList());
    }

    public List<String> prefixed(List<String> names) {
        return names.stream().map(prefix::concat).collect(Collectors.toCollection(ArrayList::new));
    }

    public static String[] sortedCopy(List<String> names) {
        final String[] copy = names.stream().toArray(String[]::new);
        Arrays.sort(copy, String::compareToIgnoreCase);
        return copy;
    }

    public static <T> Supplier<List<T>> listMaker() {
        return ArrayList::new;
    }

    public static Function<String, StringBuilder> builder() {
        return StringBuilder::new;
    }

    public static BiFunction<String, Integer, Character> charAt() {
        return String::charAt;
    }

    public static IntFunction<int[]> arrays() {
        return int[]::new;
    }

    public void count(Stream<String> words) {
        words.forEach(word -> counts.merge(word, 1, Integer::sum));
    }

    public Map<String, Integer> counts() {
        return counts;
    }

    public int factorial(int n) {
        return factorial.applyAsInt(n);
    }

    public static Function<Integer, Function<Integer, Integer>> adder() {
        return a -> b -> a + b;
    }

    public static UnaryOperator<String> repeat(int times) {
        final int count = Math.max(1, times);
        return text -> text.repeat(count);
    }

    public static Optional<String> longest(List<String> words) {
        return words.stream().reduce((a, b) -> a.length() >= b.length() ? a : b);
    }

    public static int sumOfSquares(int limit) {
        return IntStream.rangeClosed(1, limit).map(i -> i * i).sum();
    }

    public static class Base {
        public String greet(String name) {
            return "hello " + name;
        }
    }

    public static class Loud extends Base {
        @Override
        public String greet(String name) {
            return super.greet(name).toUpperCase();
        }

        public List<String> greetAll(List<String> names) {
            final Function<String, String> quiet = super::greet;
            return names.stream().map(quiet.andThen(this::greet)).collect(Collectors.toList());
        }
    }

    public Runnable printer(List<String> out) {
        final String header = "[" + prefix + "]";
        return () -> {
            out.add(header);
            counts.forEach((word, n) -> out.add(word + "=" + n));
        };
    }
}
