package brindle.jad;

import java.util.Locale;

// Which decompiler writes a class file's source, as the engine's Engine.ini names it.
enum Choice {
    // The source that compiles, of Vineflower's, Procyon's and CFR's (Decompiler).
    BETTER("default"),
    // Vineflower's source, and Procyon's where Vineflower's is not whole and Procyon's is; no
    // source is compiled.
    FAST("fast"),
    PROCYON("procyon"),
    VINEFLOWER("vineflower"),
    CFR("cfr");

    // The name a request or a cold run gives.
    final String name;

    Choice(String name) {
        this.name = name;
    }

    // The choice a name stands for, in any letter case; any other name is the default.
    static Choice named(String name) {
        final String lower = name.toLowerCase(Locale.ROOT);
        for (Choice choice : values()) {
            if (choice.name.equals(lower)) return choice;
        }
        return BETTER;
    }
}
