package brindle.quality;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

// A subject's batches, one a column, and javac's verdict on each top-level result (keyed by
// the class file).
final class SubjectResult {
    record ColumnResult(Batch batch, Map<Path, Verdict> verdicts) {
        boolean compiles(Path classFile) {
            final Verdict verdict = verdicts.get(classFile);
            return verdict != null && verdict.compiles();
        }

        // The top-level class files of this batch, package-info ones or the others.
        List<Path> topLevel(boolean packageInfo) {
            final List<Path> found = new ArrayList<>();
            for (Path file : batch.files()) {
                if (Subject.isTopLevel(file) && Subject.isPackageInfo(file) == packageInfo) found.add(file);
            }
            return found;
        }

        long compiling(boolean packageInfo) {
            return topLevel(packageInfo).stream().filter(this::compiles).count();
        }
    }

    // Cold against warm: how many sampled class files gave the same outcome and bytes.
    record ColdComparison(int compared, int same, List<Path> differing) {}

    final Subject subject;
    final Map<Column, ColumnResult> columns = new LinkedHashMap<>();
    ColdComparison cold;

    SubjectResult(Subject subject) {
        this.subject = subject;
    }

    // The engine columns (the cold one is the default engine again, on a sample).
    List<ColumnResult> engineColumns() {
        final List<ColumnResult> engines = new ArrayList<>();
        columns.forEach((column, result) -> {
            if (!column.cold()) engines.add(result);
        });
        return engines;
    }

    // Whether any engine's source of a top-level class compiles.
    boolean oracle(Path classFile) {
        for (ColumnResult result : engineColumns()) if (result.compiles(classFile)) return true;
        return false;
    }
}
