package demo.modern;

import java.util.AbstractList;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.Iterator;
import java.util.List;
import java.util.NoSuchElementException;

// Nested classes of every kind: static nested (generic), inner (reaching the outer instance,
// and one inner inside another), local classes that capture, a local record, enum and
// interface, anonymous classes with constructor arguments and an outer-qualified creation.
public class Nesting {
    private final String name;
    private int changes;

    public Nesting(String name) {
        this.name = name;
    }

    public static final class Node<T> {
        final T value;
        Node<T> next;

        Node(T value, Node<T> next) {
            this.value = value;
            this.next = next;
        }
    }

    public class Counter {
        private int count;

        public int increment() {
            ++changes;
            return ++count;
        }

        public class Report {
            public String text() {
                return name + ": " + count + " of " + changes;
            }
        }

        public Report report() {
            return new Report();
        }
    }

    public static <T> Iterable<T> linked(List<T> items) {
        Node<T> head = null;
        for (int i = items.size() - 1; i >= 0; --i) head = new Node<>(items.get(i), head);
        final Node<T> first = head;
        class Walker implements Iterator<T> {
            private Node<T> at = first;

            @Override
            public boolean hasNext() {
                return at != null;
            }

            @Override
            public T next() {
                if (at == null) throw new NoSuchElementException();
                final T value = at.value;
                at = at.next;
                return value;
            }
        }
        return Walker::new;
    }

    public List<String> ranked(List<String> words, int limit) {
        record Ranked(String word, int score) {}
        enum Order { SHORT_FIRST, LONG_FIRST }
        interface Scorer {
            int score(String word);
        }
        final Scorer scorer = word -> word.length() * (word.startsWith(name) ? 2 : 1);
        final Order order = limit > 3 ? Order.LONG_FIRST : Order.SHORT_FIRST;
        final List<Ranked> ranked = new ArrayList<>();
        for (String word : words) ranked.add(new Ranked(word, scorer.score(word)));
        Comparator<Ranked> byScore = Comparator.comparingInt(Ranked::score);
        if (order == Order.LONG_FIRST) byScore = byScore.reversed();
        ranked.sort(byScore.thenComparing(Ranked::word));
        final List<String> out = new ArrayList<>();
        for (Ranked r : ranked.subList(0, Math.min(limit, ranked.size()))) out.add(r.word());
        return out;
    }

    public List<Integer> squares(int size) {
        return new AbstractList<Integer>() {
            @Override
            public Integer get(int index) {
                if (index < 0 || index >= size) throw new IndexOutOfBoundsException(index);
                ++changes;
                return index * index;
            }

            @Override
            public int size() {
                return size;
            }
        };
    }

    public abstract static class Task {
        private final String label;

        protected Task(String label) {
            this.label = label;
        }

        public abstract int run(int input);

        public String label() {
            return label;
        }
    }

    public Task doubler(int offset) {
        return new Task("double+" + offset) {
            private int runs;

            @Override
            public int run(int input) {
                ++runs;
                ++changes;
                return 2 * input + offset + runs - runs;
            }
        };
    }

    public static String reportOf(Nesting outer) {
        final Nesting.Counter counter = outer.new Counter();
        counter.increment();
        final Nesting.Counter.Report report = counter.new Report();
        return report.text() + " / " + counter.report().text();
    }
}
