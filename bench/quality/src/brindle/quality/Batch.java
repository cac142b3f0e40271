package brindle.quality;

import java.nio.file.Path;
import java.util.List;
import java.util.Map;

// One batch: a jad run per class file, into a mirrored folder, and what it cost. `jadCpu` is the
// processor time of the jad runs and of what they waited for (cold runs); `serviceCpu` that of
// the services the batch started, read just before they were ended.
record Batch(Column column, Path out, List<Path> files, Map<Path, Outcome> outcomes, double wallSeconds,
             double jadCpu, double serviceCpu, int services) {
    // `reason`: jad's line on stderr, why no source was written or a note beside a source.
    record Outcome(boolean written, String reason) {}

    boolean written(Path classFile) {
        final Outcome outcome = outcomes.get(classFile);
        return outcome != null && outcome.written();
    }

    Path source(Path classFile) {
        return Subject.sourceOf(out, classFile);
    }
}
