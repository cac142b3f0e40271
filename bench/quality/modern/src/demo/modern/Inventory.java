package demo.modern;

import java.math.BigDecimal;
import java.math.RoundingMode;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.TreeMap;
import java.util.concurrent.atomic.AtomicLong;

// A stock list of records: compact constructors that check and normalise, static factories
// and counters, nested records, a record with its own accessor and a generic record.
public final class Inventory {
    public record Sku(String code) implements Comparable<Sku> {
        private static final AtomicLong ISSUED = new AtomicLong();

        public Sku {
            Objects.requireNonNull(code, "code");
            code = code.strip().toUpperCase();
            if (!code.matches("[A-Z]{3}-\\d{4}")) throw new IllegalArgumentException("bad SKU " + code);
        }

        public static Sku next(String prefix) {
            return new Sku(String.format("%s-%04d", prefix, ISSUED.incrementAndGet() % 10_000));
        }

        @Override
        public int compareTo(Sku other) {
            return code.compareTo(other.code);
        }
    }

    public record Money(BigDecimal amount, String currency) {
        public static final Money ZERO = new Money(BigDecimal.ZERO, "EUR");

        public Money {
            amount = amount.setScale(2, RoundingMode.HALF_EVEN);
        }

        public Money plus(Money other) {
            if (!currency.equals(other.currency)) throw new IllegalArgumentException(currency + " and " + other.currency);
            return new Money(amount.add(other.amount), currency);
        }

        public Money times(int count) {
            return new Money(amount.multiply(BigDecimal.valueOf(count)), currency);
        }
    }

    public record Item(Sku sku, String name, Money price, int quantity) {
        public record Location(String aisle, int shelf) {
            public Location {
                if (shelf < 1) throw new IllegalArgumentException("shelf " + shelf);
            }

            @Override
            public String toString() {
                return aisle + "/" + shelf;
            }
        }

        public Item {
            if (quantity < 0) throw new IllegalArgumentException("quantity " + quantity);
            name = name.isBlank() ? sku.code() : name;
        }

        public Item(Sku sku, Money price) {
            this(sku, "", price, 0);
        }

        // An accessor of its own: never hands out a negative figure, even from a subclass' view.
        @Override
        public int quantity() {
            return Math.max(0, quantity);
        }

        public Money value() {
            return price.times(quantity);
        }

        public Item restocked(int more) {
            return new Item(sku, name, price, quantity + more);
        }
    }

    public record Page<T>(List<T> items, int number, int total) {
        public Page {
            items = List.copyOf(items);
        }

        public boolean last() {
            return number >= total - 1;
        }
    }

    private final Map<Sku, Item> items = new TreeMap<>();
    private final Map<Sku, Item.Location> places = new TreeMap<>();

    public void put(Item item, Item.Location where) {
        items.merge(item.sku(), item, (old, added) -> old.restocked(added.quantity()));
        places.putIfAbsent(item.sku(), where);
    }

    public Money total() {
        Money sum = Money.ZERO;
        for (Item item : items.values()) sum = sum.plus(item.value());
        return sum;
    }

    public Page<Item> page(int number, int size) {
        final List<Item> sorted = new ArrayList<>(items.values());
        sorted.sort(Comparator.comparing(Item::value, Comparator.comparing(Money::amount)).reversed()
                .thenComparing(Item::sku));
        final int from = Math.min(number * size, sorted.size());
        final int to = Math.min(from + size, sorted.size());
        return new Page<>(sorted.subList(from, to), number, (sorted.size() + size - 1) / size);
    }

    public List<String> pickList() {
        final List<String> lines = new ArrayList<>();
        places.forEach((sku, where) -> {
            final Item item = items.get(sku);
            if (item != null && item.quantity() > 0) lines.add(where + " " + item.name() + " x" + item.quantity());
        });
        Collections.sort(lines);
        return lines;
    }
}
