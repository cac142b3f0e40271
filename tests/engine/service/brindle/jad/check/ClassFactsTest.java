package brindle.jad.check;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

// The names a class file gives: what tells a missing type the original had from one an engine made up.
class ClassFactsTest {
    @Test
    void aClassFileNamesTheTypesOfItsSignaturesAnnotationsAndCallsButNotItsStrings(@TempDir Path root)
            throws Exception {
        Fixture.compile(root, 8, Map.of(
            "a/Mark.java", "package a; public @interface Mark {}",
            "a/Thing.java",
            "package a; public class Thing<T> { public static int count; public void poke() {} public class Part {} }",
            "a/Oops.java", "package a; public class Oops extends Exception {}",
            "p/Uses.java", """
                package p;
                import java.util.Map;
                @a.Mark
                public class Uses implements Runnable {
                    Map<String, a.Thing<Integer>.Part> parts;
                    public void run() {}
                    void go(a.Thing<?> t) throws a.Oops {
                        t.poke();
                        String s = "La/Fake;";
                        int n = a.Thing.count + s.length();
                    }
                }
                """));
        final ClassFacts facts = ClassFacts.read(Files.readAllBytes(root.resolve("p/Uses.class")));
        assertEquals(52, facts.major);
        assertEquals("p/Uses", facts.name);
        assertEquals("java/lang/Object", facts.superName);
        assertEquals(List.of("java/lang/Runnable"), facts.interfaces);
        for (String named : List.of("a/Mark", "a/Thing", "a/Thing$Part", "a/Oops", "java/util/Map",
                                    "java/lang/Integer"))
            assertTrue(facts.types.contains(named), named + " in " + facts.types);
        assertTrue(!facts.types.contains("a/Fake"), facts.types.toString());
        assertTrue(facts.members.contains(new ClassFacts.Member("a/Thing", "poke")), facts.members.toString());
        assertTrue(facts.members.contains(new ClassFacts.Member("a/Thing", "count")), facts.members.toString());
        assertEquals(Set.of("parts", "<init>", "run", "go"), facts.declared);
    }

    @Test
    void whatIsNotAClassFileIsRefused() {
        assertThrows(ClassFacts.FormatException.class, () -> ClassFacts.read("not a class file".getBytes()));
        final byte[] cut = {(byte) 0xCA, (byte) 0xFE, (byte) 0xBA, (byte) 0xBE, 0, 0, 0, 52, 0, 9, 7};
        assertThrows(ClassFacts.FormatException.class, () -> ClassFacts.read(cut));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "(ILjava/lang/String;[Lp/Q;)V                   | java/lang/String p/Q",
        "<T:Ljava/lang/Object;>(TT;)Ljava/util/List<+Lp/A;>; | java/lang/Object java/util/List p/A",
        "Lp/Outer<TT;>.Inner<Lp/B;>;                    | p/Outer p/Outer$Inner p/B",
        "<K::Ljava/lang/Comparable<TK;>;>Lp/Base<TK;>;Lp/I; | java/lang/Comparable p/Base p/I",
        "(J)[[D^Lp/Ex;                                  | p/Ex",
        "I                                              | ''",
        "LineNumberTable                                | ''",
        "<init>                                         | ''",
        "Lp/Unclosed                                    | ''",
        "Ljava/lang/String;x                            | ''",
    })
    void descriptorsAndSignaturesNameTypesAndNothingElseDoes(String text, String names) {
        final Set<String> found = new LinkedHashSet<>();
        Signatures.names(text, found);
        assertEquals(names.isEmpty() ? Set.of() : Set.of(names.split(" ")), found);
    }
}
