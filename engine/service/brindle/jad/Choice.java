package brindle.jad;

import java.util.Locale;

// Which decompiler writes a class file's source, as the engine's Engine.ini names it.
enum Choice {
    // Vineflower, whose source compiles again most often; Procyon where Vineflower's source is
    // not whole and Procyon's is.
    BETTER("default"),
    PROCYON("procyon"),
    VINEFLOWER("vineflower");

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
