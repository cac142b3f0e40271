package demo.modern;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Collections;
import java.util.Deque;
import java.util.HashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.BiFunction;

// Generic methods with bounded type variables and wildcards (in and out), a recursive bound,
// labelled breaks and continues, var (also in lambda parameters), arrays and bit arithmetic.
public class Graphs<V extends Comparable<? super V>> {
    private final Map<V, Set<V>> edges = new HashMap<>();

    public void connect(V from, V to) {
        edges.computeIfAbsent(from, key -> new LinkedHashSet<>()).add(to);
        edges.computeIfAbsent(to, key -> new LinkedHashSet<>());
    }

    public static <T extends Comparable<? super T>> T max(Collection<? extends T> items) {
        T best = null;
        for (T item : items) if (best == null || item.compareTo(best) > 0) best = item;
        return best;
    }

    public static <T> void copy(List<? super T> into, List<? extends T> from) {
        for (T item : from) into.add(item);
    }

    public static <K, A, B> Map<K, B> mapValues(Map<K, ? extends A> map, BiFunction<? super K, ? super A, ? extends B> f) {
        final Map<K, B> out = new HashMap<>();
        for (Map.Entry<K, ? extends A> entry : map.entrySet()) out.put(entry.getKey(), f.apply(entry.getKey(), entry.getValue()));
        return out;
    }

    public abstract static class Shape<S extends Shape<S>> implements Comparable<S> {
        abstract double size();

        @SuppressWarnings("unchecked")
        S self() {
            return (S) this;
        }

        @Override
        public int compareTo(S other) {
            return Double.compare(size(), other.size());
        }
    }

    public List<V> order() {
        final Map<V, Integer> incoming = new HashMap<>();
        for (V v : edges.keySet()) incoming.putIfAbsent(v, 0);
        edges.values().forEach(targets -> targets.forEach(t -> incoming.merge(t, 1, Integer::sum)));
        final Deque<V> ready = new ArrayDeque<>();
        incoming.forEach((var v, var n) -> {
            if (n == 0) ready.add(v);
        });
        final List<V> out = new ArrayList<>();
        while (!ready.isEmpty()) {
            final var v = ready.poll();
            out.add(v);
            for (var t : edges.get(v)) if (incoming.merge(t, -1, Integer::sum) == 0) ready.add(t);
        }
        return out.size() == edges.size() ? out : Collections.emptyList();
    }

    // The first cell of the grid holding `wanted`, or null.
    public static int[] find(int[][] grid, int wanted) {
        int[] found = null;
        search:
        for (int row = 0; row < grid.length; ++row) {
            for (int column = 0; column < grid[row].length; ++column) {
                if (grid[row][column] < 0) continue search;
                if (grid[row][column] == wanted) {
                    found = new int[] {row, column};
                    break search;
                }
            }
        }
        return found;
    }

    public static List<Integer> primes(int limit) {
        final List<Integer> primes = new ArrayList<>();
        candidates:
        for (int n = 2; n <= limit; ++n) {
            for (int p : primes) {
                if (p * p > n) break;
                if (n % p == 0) continue candidates;
            }
            primes.add(n);
        }
        return primes;
    }

    public static int bits(long value) {
        int count = 0;
        do {
            count += (int) (value & 1L);
            value >>>= 1;
        } while (value != 0);
        return count ^ (count << 3) >> 3;
    }
}
