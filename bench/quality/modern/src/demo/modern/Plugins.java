package demo.modern;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Locale;
import java.util.Optional;
import java.util.ServiceConfigurationError;
import java.util.function.Predicate;

// Interfaces with default, static and private methods (instance and static), a functional
// interface with a default combinator, and a generic interface with a bounded default.
public class Plugins {
    public interface Plugin extends Comparable<Plugin> {
        String name();

        default int priority() {
            return 100;
        }

        default String describe() {
            return label(name()) + " (" + priority() + ")";
        }

        private String label(String text) {
            return normalise(text).isEmpty() ? "unnamed" : normalise(text);
        }

        private static String normalise(String text) {
            return text == null ? "" : text.strip().toLowerCase(Locale.ROOT);
        }

        static Plugin named(String name, int priority) {
            return new Plugin() {
                @Override
                public String name() {
                    return name;
                }

                @Override
                public int priority() {
                    return priority;
                }
            };
        }

        @Override
        default int compareTo(Plugin other) {
            return Integer.compare(other.priority(), priority());
        }
    }

    @FunctionalInterface
    public interface Check<T> {
        boolean test(T value) throws ServiceConfigurationError;

        default Check<T> and(Check<? super T> other) {
            return value -> test(value) && other.test(value);
        }

        static <T> Check<T> not(Check<T> check) {
            return value -> !check.test(value);
        }

        static <T> Check<T> of(Predicate<? super T> predicate) {
            return predicate::test;
        }
    }

    public interface Registry<P extends Plugin> {
        List<P> all();

        default Optional<P> best() {
            return all().stream().min(Comparator.naturalOrder());
        }

        default <R extends Comparable<? super R>> Optional<P> bestBy(java.util.function.Function<? super P, R> key) {
            return all().stream().max(Comparator.comparing(key));
        }
    }

    private final List<Plugin> plugins = new ArrayList<>();

    public Registry<Plugin> registry() {
        return () -> plugins;
    }

    public void add(String name, int priority) {
        plugins.add(Plugin.named(name, priority));
    }

    public List<String> enabled(Check<Plugin> check) {
        final List<String> names = new ArrayList<>();
        for (Plugin plugin : plugins) if (check.and(Check.not(p -> p.priority() < 0)).test(plugin)) names.add(plugin.describe());
        return names;
    }
}
