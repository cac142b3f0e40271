package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import org.junit.jupiter.api.Test;

// What a simple name in a source can stand for: its package and imports, read from its text.
class SourceHeaderTest {
    @Test
    void thePackageAndEveryKindOfImportAreRead() {
        final SourceHeader h = SourceHeader.of("""
            /* Decompiled */ // by an engine
            package a.b ;
            import x.Y;
            import static z.W.m;
            import  q . * ;
            /* between */ import static r.S.*;
            import t.
                U;
            public class C { String s = "import no.Such;"; }
            import late.Not;
            """);
        assertEquals("a.b", h.packageName);
        assertEquals(List.of(new SourceHeader.Import("x.Y", false, false),
                             new SourceHeader.Import("z.W.m", false, true),
                             new SourceHeader.Import("q", true, false),
                             new SourceHeader.Import("r.S", true, true),
                             new SourceHeader.Import("t.U", false, false)), h.imports);
    }

    @Test
    void aSourceInTheUnnamedPackageHasNone() {
        final SourceHeader h = SourceHeader.of("import java.util.List;\nclass A {}");
        assertEquals("", h.packageName);
        assertEquals(List.of(new SourceHeader.Import("java.util.List", false, false)), h.imports);
        assertEquals("", SourceHeader.of("").packageName);
    }
}
