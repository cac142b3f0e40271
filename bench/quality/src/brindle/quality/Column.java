package brindle.quality;

// A column of the tables: jad with one Engine.ini line, or none (its default engine), its
// service warm; or the default engine run cold (BRINDLE_JAD_COLD=1) on a sample.
record Column(String name, String engineLine, boolean cold) {
    static final String DEFAULT = "jad";
    static final String COLD = "cold";

    static Column engine(String name) {
        return new Column(name, name.equals(DEFAULT) ? null : name, false);
    }

    static Column coldDefault() {
        return new Column(COLD, null, true);
    }

    String label() {
        if (cold) return "cold (default engine)";
        return engineLine == null ? "jad (default)" : engineLine;
    }
}
