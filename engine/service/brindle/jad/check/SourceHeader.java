package brindle.jad.check;

import java.util.ArrayList;
import java.util.List;

// The package and imports a source declares, read from its text up to the first thing that
// is neither: what a simple name in the source can stand for.
final class SourceHeader {
    // One import: `name` is the qualified name as written, without ".*".
    record Import(String name, boolean onDemand, boolean isStatic) {}

    final String packageName;  // "" in the unnamed package
    final List<Import> imports;

    private SourceHeader(String packageName, List<Import> imports) {
        this.packageName = packageName;
        this.imports = imports;
    }

    static SourceHeader of(CharSequence source) {
        final Tokens t = new Tokens(source);
        String pkg = "";
        final List<Import> imports = new ArrayList<>();
        String word = t.next();
        // Annotations before the package (a package-info's) are skipped with their arguments.
        while ("@".equals(word)) {
            t.next();
            word = t.next();
            while (".".equals(word)) {
                t.next();
                word = t.next();
            }
            if ("(".equals(word)) {
                t.skipParentheses();
                word = t.next();
            }
        }
        if ("package".equals(word)) {
            final StringBuilder name = new StringBuilder();
            word = t.qualified(name);
            pkg = name.toString();
            if (";".equals(word)) word = t.next();
        }
        while ("import".equals(word)) {
            word = t.next();
            final boolean isStatic = "static".equals(word);
            final StringBuilder name = new StringBuilder();
            if (isStatic) word = t.qualified(name);
            else word = t.qualifiedFrom(word, name);
            boolean onDemand = false;
            if (name.length() > 2 && name.toString().endsWith(".*")) {
                onDemand = true;
                name.setLength(name.length() - 2);
            }
            imports.add(new Import(name.toString(), onDemand, isStatic));
            while (word != null && !";".equals(word)) word = t.next();
            word = t.next();
            while (";".equals(word)) word = t.next();
        }
        return new SourceHeader(pkg, List.copyOf(imports));
    }

    // Java's tokens as far as a header needs them: words (identifiers, keywords, numbers),
    // and single characters; comments and white space skipped; strings and characters as one
    // token each.
    private static final class Tokens {
        private final CharSequence s;
        private int at;

        Tokens(CharSequence s) {
            this.s = s;
        }

        // Null at the end.
        String next() {
            for (;;) {
                while (at < s.length() && Character.isWhitespace(s.charAt(at))) ++at;
                if (at >= s.length()) return null;
                if (s.charAt(at) == '/' && at + 1 < s.length() && s.charAt(at + 1) == '/') {
                    while (at < s.length() && s.charAt(at) != '\n' && s.charAt(at) != '\r') ++at;
                } else if (s.charAt(at) == '/' && at + 1 < s.length() && s.charAt(at + 1) == '*') {
                    final int end = indexOf("*/", at + 2);
                    at = end < 0 ? s.length() : end + 2;
                } else {
                    break;
                }
            }
            final int start = at;
            final char c = s.charAt(at);
            if (Character.isJavaIdentifierPart(c)) {
                while (at < s.length() && Character.isJavaIdentifierPart(s.charAt(at))) ++at;
            } else if (c == '"' || c == '\'') {
                ++at;
                while (at < s.length() && s.charAt(at) != c) at += s.charAt(at) == '\\' ? 2 : 1;
                ++at;
                at = Math.min(at, s.length());
            } else {
                ++at;
            }
            return s.subSequence(start, at).toString();
        }

        private int indexOf(String what, int from) {
            for (int i = from; i + what.length() <= s.length(); i++) {
                boolean match = true;
                for (int j = 0; j < what.length() && match; j++) match = s.charAt(i + j) == what.charAt(j);
                if (match) return i;
            }
            return -1;
        }

        // Reads a dotted name (with a trailing ".*") into `into`; returns the token after it.
        String qualified(StringBuilder into) {
            return qualifiedFrom(next(), into);
        }

        String qualifiedFrom(String first, StringBuilder into) {
            String word = first;
            while (word != null && (Character.isJavaIdentifierStart(word.charAt(0)) || "*".equals(word))) {
                into.append(word);
                word = next();
                if (!".".equals(word)) break;
                into.append('.');
                word = next();
            }
            return word;
        }

        void skipParentheses() {
            int depth = 1;
            while (depth > 0) {
                final String word = next();
                if (word == null) return;
                if ("(".equals(word)) ++depth;
                if (")".equals(word)) --depth;
            }
        }
    }
}
