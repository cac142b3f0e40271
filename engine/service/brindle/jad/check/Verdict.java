package brindle.jad.check;

import java.nio.file.Path;
import java.util.List;

// What a compile check found for one source. Sound when it compiles, or when each error comes
// only from a type the user's folder does not hold (environmental): such a source is as good as
// one that compiles, and Brindle must not pass it over for another engine's.
public final class Verdict {
    public enum Outcome {
        COMPILES(true, "compiles"),
        ONLY_ENVIRONMENTAL(true, "compiles but for types the class path does not hold"),
        OWN_ERRORS(true, "does not compile"),
        TOO_LARGE(false, "not checked: the source is too large"),
        TIMED_OUT(false, "not checked: the time for it ran out"),
        CRASHED(false, "not checked: the compiler failed"),
        BUSY(false, "not checked: the compiler is still busy with checks that ran out of time");

        // Whether the compiler gave a full answer.
        public final boolean checked;
        public final String description;

        Outcome(boolean checked, String description) {
            this.checked = checked;
            this.description = description;
        }
    }

    // One compiler error: the engine's own, or environmental. `start` and `end` (-1 where not
    // known) are the characters of the source it is about, end excluded; `arguments` what the
    // compiler names in it (ecj's problem arguments; none from javac).
    public record Problem(boolean environmental, long line, long column, String code, String message, int start,
                          int end, List<String> arguments) {
        @Override
        public String toString() {
            return line + ":" + column + ": " + (environmental ? "environmental" : "own") + ": " + code + ": "
                + message.replace('\n', ' ');
        }
    }

    public final Outcome outcome;
    public final String compiler;     // "javac" or "ecj"
    public final int ownErrors;
    public final int environmentalErrors;
    public final List<Problem> problems;  // every error, in the compiler's order
    public final String reason;       // why it was not checked, or "" when it was
    public final long nanos;          // the time the check took
    // The package tree's class files read for it, the class's own among them: the verdict
    // stands while they (and the folders they are in) are unchanged.
    public final List<Path> read;

    Verdict(Outcome outcome, String compiler, List<Problem> problems, String reason, long nanos, List<Path> read) {
        this.outcome = outcome;
        this.compiler = compiler;
        this.problems = List.copyOf(problems);
        this.read = List.copyOf(read);
        int own = 0;
        for (Problem p : problems) {
            if (!p.environmental()) ++own;
        }
        this.ownErrors = own;
        this.environmentalErrors = problems.size() - own;
        this.reason = reason;
        this.nanos = nanos;
    }

    static Verdict of(String compiler, List<Problem> problems, long nanos, List<Path> read) {
        Outcome outcome = Outcome.COMPILES;
        for (Problem p : problems) {
            if (!p.environmental()) return new Verdict(Outcome.OWN_ERRORS, compiler, problems, "", nanos, read);
            outcome = Outcome.ONLY_ENVIRONMENTAL;
        }
        return new Verdict(outcome, compiler, problems, "", nanos, read);
    }

    static Verdict notChecked(Outcome outcome, String compiler, String reason, long nanos) {
        return new Verdict(outcome, compiler, List.of(), reason, nanos, List.of());
    }

    // Compiles, or fails only for want of types the class path does not hold.
    public boolean sound() {
        return outcome == Outcome.COMPILES || outcome == Outcome.ONLY_ENVIRONMENTAL;
    }

    @Override
    public String toString() {
        final StringBuilder s = new StringBuilder(compiler).append(": ").append(outcome.description);
        if (!reason.isEmpty()) s.append(" (").append(reason).append(')');
        if (!problems.isEmpty()) {
            s.append(", ").append(ownErrors).append(" own and ").append(environmentalErrors)
             .append(" environmental errors");
        }
        return s.toString();
    }
}
