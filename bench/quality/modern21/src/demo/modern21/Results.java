package demo.modern21;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;

// A generic sealed result type with record patterns over generic records, sealed abstract
// classes with final and non-sealed subclasses, and an exhaustive switch over them.
public final class Results {
    public sealed interface Result<T> permits Ok, Err {
        default <R> Result<R> map(Function<? super T, ? extends R> f) {
            return switch (this) {
                case Ok<T>(T value) -> new Ok<>(f.apply(value));
                case Err<T>(String message, var cause) -> new Err<>(message, cause);
            };
        }
    }

    public record Ok<T>(T value) implements Result<T> {}

    public record Err<T>(String message, Throwable cause) implements Result<T> {
        public Err(String message) {
            this(message, null);
        }
    }

    public abstract static sealed class Vehicle permits Car, Truck, Bike {
        private final String plate;

        protected Vehicle(String plate) {
            this.plate = plate;
        }

        public String plate() {
            return plate;
        }
    }

    public static final class Car extends Vehicle {
        final int seats;

        public Car(String plate, int seats) {
            super(plate);
            this.seats = seats;
        }
    }

    public static final class Truck extends Vehicle {
        final double tonnes;

        public Truck(String plate, double tonnes) {
            super(plate);
            this.tonnes = tonnes;
        }
    }

    public static non-sealed class Bike extends Vehicle {
        public Bike() {
            super("");
        }
    }

    public static class Tandem extends Bike {}

    private Results() {}

    public static Result<Integer> parse(String text) {
        try {
            return new Ok<>(Integer.parseInt(text.strip()));
        } catch (NumberFormatException e) {
            return new Err<>("not a number: " + text, e);
        }
    }

    public static int sum(List<Result<Integer>> results) {
        int sum = 0;
        for (Result<Integer> result : results) {
            switch (result) {
                case Ok<Integer>(Integer value) when value > 0 -> sum += value;
                case Ok<Integer> ok -> sum -= 0;
                case Err<Integer> err -> {
                    if (err.cause() instanceof NumberFormatException) sum -= 1;
                }
            }
        }
        return sum;
    }

    public static List<String> messages(List<? extends Result<?>> results) {
        final List<String> out = new ArrayList<>();
        for (Result<?> result : results) {
            if (result instanceof Err<?>(var message, Throwable cause) && cause != null) out.add(message + ": " + cause);
            else if (result instanceof Err<?>(var message, var none)) out.add(message);
        }
        return out;
    }

    public static double toll(Vehicle vehicle) {
        return switch (vehicle) {
            case Car car when car.seats > 7 -> 12.5;
            case Car car -> 7.5;
            case Truck truck -> 20 + 4 * Math.ceil(truck.tonnes);
            case Tandem tandem -> 1;
            case Bike bike -> 0;
        };
    }
}
