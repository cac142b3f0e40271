package brindle.jad.check;

import java.util.ArrayList;
import java.util.List;
import java.util.Set;

// The binary names in a descriptor or generic signature of a class file: a field's or
// method's, a class's, an annotation's type. A string that is not wholly one of them (a
// method's name, an attribute's, a source file's) names nothing.
final class Signatures {
    private Signatures() {}

    // Adds the names `text` holds to `into` when the whole of it is a descriptor or signature.
    static void names(String text, Set<String> into) {
        if (text.isEmpty()) return;
        final List<String> found = new ArrayList<>();
        final Parser p = new Parser(text, found);
        if (p.whole()) into.addAll(found);
    }

    private static final class Parser {
        private final String s;
        private final List<String> found;
        private int at;

        Parser(String s, List<String> found) {
            this.s = s;
            this.found = found;
        }

        boolean whole() {
            try {
                final char c = s.charAt(0);
                if (c == '(') {
                    method();
                } else if (c == '<') {
                    // A class's signature or a generic method's.
                    typeParameters();
                    if (at < s.length() && s.charAt(at) == '(') {
                        method();
                    } else {
                        while (at < s.length()) classType();
                    }
                } else {
                    // A field's type, or a class's signature without type parameters.
                    type(true);
                    while (at < s.length() && s.charAt(at) == 'L') classType();
                }
                return at == s.length();
            } catch (IndexOutOfBoundsException | IllegalStateException e) {
                return false;
            }
        }

        private char next() {
            return s.charAt(at++);
        }

        private void expect(char c) {
            if (next() != c) throw new IllegalStateException();
        }

        private void method() {
            expect('(');
            while (s.charAt(at) != ')') type(false);
            ++at;
            if (s.charAt(at) == 'V') ++at;
            else type(false);
            while (at < s.length() && s.charAt(at) == '^') {
                ++at;
                type(false);
            }
        }

        private void typeParameters() {
            expect('<');
            while (s.charAt(at) != '>') {
                identifier(':');
                ++at;  // the ':' after the name
                // The class bound may be empty; interface bounds follow a ':' each.
                if (s.charAt(at) != ':' && s.charAt(at) != '>') type(false);
                while (s.charAt(at) == ':') {
                    ++at;
                    type(false);
                }
            }
            ++at;
        }

        // A type; `top` accepts a lone primitive (a field's descriptor is one letter).
        private void type(boolean top) {
            final char c = s.charAt(at);
            switch (c) {
                case 'B', 'C', 'D', 'F', 'I', 'J', 'S', 'Z' -> ++at;
                case '[' -> {
                    ++at;
                    type(top);
                }
                case 'T' -> {
                    ++at;
                    identifier(';');
                    ++at;
                }
                case 'L' -> classType();
                default -> throw new IllegalStateException();
            }
        }

        // L pkg/Outer<args>.Inner<args>;
        private void classType() {
            expect('L');
            final int start = at;
            while (s.charAt(at) != ';' && s.charAt(at) != '<' && s.charAt(at) != '.') {
                final char c = s.charAt(at);
                if (c == '[' || c == '>' || c == ':') throw new IllegalStateException();
                ++at;
            }
            if (at == start) throw new IllegalStateException();
            String name = s.substring(start, at);
            found.add(name);
            for (;;) {
                if (s.charAt(at) == '<') typeArguments();
                final char c = next();
                if (c == ';') return;
                if (c != '.') throw new IllegalStateException();
                final int inner = at;
                identifier2();
                name = name + '$' + s.substring(inner, at);
                found.add(name);
            }
        }

        private void typeArguments() {
            expect('<');
            while (s.charAt(at) != '>') {
                final char c = s.charAt(at);
                if (c == '*') {
                    ++at;
                    continue;
                }
                if (c == '+' || c == '-') ++at;
                type(false);
            }
            ++at;
        }

        // A name up to `end`, which is not consumed.
        private void identifier(char end) {
            final int start = at;
            while (s.charAt(at) != end) {
                final char c = s.charAt(at);
                if (";<>/.[:".indexOf(c) >= 0) throw new IllegalStateException();
                ++at;
            }
            if (at == start) throw new IllegalStateException();
        }

        // An inner class's simple name in a signature, up to ';', '<' or '.'.
        private void identifier2() {
            final int start = at;
            while (s.charAt(at) != ';' && s.charAt(at) != '<' && s.charAt(at) != '.') {
                if ("/>[".indexOf(s.charAt(at)) >= 0) throw new IllegalStateException();
                ++at;
            }
            if (at == start) throw new IllegalStateException();
        }
    }
}
