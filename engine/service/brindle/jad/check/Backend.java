package brindle.jad.check;

import java.util.List;

// One compiler as a compile check uses it: attribution and flow analysis of one source, no
// class file written, no annotation processing. An instance keeps what it can from one check
// to the next and is used by one thread at a time.
interface Backend {
    String name();

    // The Java releases it compiles as; a class file's own release is clamped to them.
    int lowest();

    int newest();

    // The errors in the unit's source, in the compiler's order. Throws Unit.Cancelled (maybe
    // wrapped) once the unit is given up; anything else it throws is the compiler failing.
    List<Finding> compile(Unit unit) throws Exception;
}
