package demo.modern;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;

// A small lexer: the string switch statement (with fall-through), switches on chars and ints,
// enhanced instanceof (negated, in conditions and loops), and a labelled loop.
public class Tokens {
    public enum Kind { NUMBER, WORD, KEYWORD, SYMBOL, TEXT }

    public record Token(Kind kind, String text, int at) {}

    private static final Map<String, Integer> KEYWORD_WEIGHT = Map.of("if", 1, "else", 1, "while", 2, "return", 3);

    public static List<Token> lex(String input) {
        final List<Token> tokens = new ArrayList<>();
        int i = 0;
        scan:
        while (i < input.length()) {
            final char c = input.charAt(i);
            switch (c) {
                case ' ':
                case '\t':
                case '\n':
                    ++i;
                    continue scan;
                case '"': {
                    final int end = input.indexOf('"', i + 1);
                    if (end < 0) break scan;
                    tokens.add(new Token(Kind.TEXT, input.substring(i + 1, end), i));
                    i = end + 1;
                    continue scan;
                }
                default:
                    break;
            }
            final int start = i;
            if (Character.isDigit(c)) {
                while (i < input.length() && Character.isDigit(input.charAt(i))) ++i;
                tokens.add(new Token(Kind.NUMBER, input.substring(start, i), start));
            } else if (Character.isLetter(c)) {
                while (i < input.length() && Character.isLetterOrDigit(input.charAt(i))) ++i;
                final String word = input.substring(start, i);
                tokens.add(new Token(isKeyword(word) ? Kind.KEYWORD : Kind.WORD, word, start));
            } else {
                tokens.add(new Token(Kind.SYMBOL, String.valueOf(c), start));
                ++i;
            }
        }
        return tokens;
    }

    static boolean isKeyword(String word) {
        switch (word) {
            case "if":
            case "else":
            case "while":
                return true;
            case "return":
                return !word.isEmpty();
            default:
                return false;
        }
    }

    public static int score(String word) {
        int score = 0;
        switch (word) {
            case "while":
                score += 5;
                // fall through
            case "if":
                score += KEYWORD_WEIGHT.getOrDefault(word, 0);
                break;
            case "FB":
            case "Ea":
                score = -1;
                break;
            default:
                score = word.length();
        }
        return score;
    }

    public static String precedence(int level) {
        switch (level) {
            case 1:
                return "additive";
            case 2:
                return "multiplicative";
            case 10:
            case 11:
                return "unary";
            default:
                return "primary";
        }
    }

    public static String describe(Object value) {
        if (!(value instanceof Token token)) return String.valueOf(value);
        if (token.kind() == Kind.NUMBER && token.text().length() > 9) return "a long number";
        return token.kind().name().toLowerCase() + " '" + token.text() + "'";
    }

    public static int sumNumbers(List<?> values) {
        int sum = 0;
        for (Object value : values) {
            if (value instanceof Token t && t.kind() == Kind.NUMBER) sum += Integer.parseInt(t.text());
            else if (value instanceof Integer n) sum += n;
            else if (value instanceof String s && !s.isBlank()) sum += s.strip().length();
        }
        return sum;
    }
}
