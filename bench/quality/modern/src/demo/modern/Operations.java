package demo.modern;

import java.util.EnumMap;
import java.util.EnumSet;
import java.util.Map;
import java.util.Set;
import java.util.function.IntBinaryOperator;

// Enums with constructors, fields, bodies and abstract methods, one implementing an interface
// through its constants, and the old switch statement over an enum.
public class Operations {
    public interface Symbol {
        String symbol();
    }

    public enum Operator implements Symbol, IntBinaryOperator {
        PLUS("+", 1) {
            @Override
            public int applyAsInt(int left, int right) {
                return Math.addExact(left, right);
            }
        },
        MINUS("-", 1) {
            @Override
            public int applyAsInt(int left, int right) {
                return Math.subtractExact(left, right);
            }
        },
        TIMES("*", 2) {
            @Override
            public int applyAsInt(int left, int right) {
                return Math.multiplyExact(left, right);
            }
        },
        DIVIDE("/", 2) {
            @Override
            public int applyAsInt(int left, int right) {
                if (right == 0) throw new ArithmeticException("division by zero");
                return left / right;
            }

            @Override
            public boolean commutative() {
                return false;
            }
        },
        POWER("^", 3) {
            @Override
            public int applyAsInt(int left, int right) {
                int result = 1;
                for (int i = 0; i < right; ++i) result = Math.multiplyExact(result, left);
                return result;
            }

            @Override
            public boolean commutative() {
                return false;
            }

            @Override
            public boolean rightAssociative() {
                return true;
            }
        };

        private final String symbol;
        private final int precedence;

        Operator(String symbol, int precedence) {
            this.symbol = symbol;
            this.precedence = precedence;
        }

        @Override
        public String symbol() {
            return symbol;
        }

        public int precedence() {
            return precedence;
        }

        public boolean commutative() {
            return this != MINUS;
        }

        public boolean rightAssociative() {
            return false;
        }

        public static Operator of(String symbol) {
            for (Operator operator : values()) if (operator.symbol.equals(symbol)) return operator;
            throw new IllegalArgumentException("no operator " + symbol);
        }
    }

    public enum Level {
        LOW {
            @Override
            public String advice() {
                return "nothing to do";
            }
        },
        MEDIUM {
            @Override
            public String advice() {
                return "look again in an hour";
            }
        },
        HIGH {
            @Override
            public String advice() {
                return "call " + next().name().toLowerCase();
            }
        };

        public abstract String advice();

        public Level next() {
            return values()[Math.min(ordinal() + 1, values().length - 1)];
        }
    }

    private final Map<Operator, Integer> uses = new EnumMap<>(Operator.class);

    public int apply(Operator operator, int left, int right) {
        uses.merge(operator, 1, Integer::sum);
        return operator.applyAsInt(left, right);
    }

    // The statement form: javac writes a switch map class for it.
    public static String describe(Level level) {
        String text;
        switch (level) {
            case LOW:
                text = "fine";
                break;
            case MEDIUM:
                text = "watch";
                break;
            case HIGH:
            default:
                text = "act";
        }
        return text;
    }

    public static int weight(Operator operator) {
        switch (operator) {
            case PLUS:
            case MINUS:
                return 1;
            case TIMES:
            case DIVIDE:
                return 2;
            default:
                return 3;
        }
    }

    public Set<Operator> unused() {
        final Set<Operator> unused = EnumSet.allOf(Operator.class);
        unused.removeAll(uses.keySet());
        return unused;
    }
}
