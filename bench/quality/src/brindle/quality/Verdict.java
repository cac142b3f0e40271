package brindle.quality;

import java.util.List;

// What javac said about one source compiled alone: whether it compiled, and its errors in the
// order javac reported them.
record Verdict(boolean compiles, List<JavacError> errors) {
    // `source`: the text of the line javac names, stripped ("" for none).
    record JavacError(String code, long line, String message, String source) {
        // The message's first line, which names the problem; the rest is detail.
        String cause() {
            return Causes.of(code, message, source);
        }

    }

    static final Verdict NO_VERDICT = new Verdict(false,
            List.of(new JavacError("javac.no.verdict", 0, "the javac worker gave no verdict", "")));

    // One field of the worker's line protocol: no tab, no newline.
    static String escape(String text) {
        return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "").replace("\n", "\\n");
    }

    static String unescape(String field) {
        final StringBuilder text = new StringBuilder(field.length());
        for (int i = 0; i < field.length(); ++i) {
            final char c = field.charAt(i);
            if (c != '\\' || i + 1 == field.length()) {
                text.append(c);
                continue;
            }
            final char next = field.charAt(++i);
            text.append(next == 't' ? '\t' : next == 'n' ? '\n' : next);
        }
        return text.toString();
    }
}
