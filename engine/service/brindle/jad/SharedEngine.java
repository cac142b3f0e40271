package brindle.jad;

// One decompiler for every decompiler thread of the service, one class file at a time: for
// those that are asked for only where another's source does not compile (Procyon, CFR), one
// loaded and warmed up is cheaper than one for each thread. Made when first asked for, and made
// afresh after a failure leaves its state unknown.
final class SharedEngine implements Engine {
    private final Decompiler.Maker maker;
    private Engine engine;  // guarded by this

    SharedEngine(Decompiler.Maker maker) {
        this.maker = maker;
    }

    @Override
    public synchronized Result decompile(String classFile, String workingFolder) throws Exception {
        if (engine == null) engine = maker.make();
        try {
            return engine.decompile(classFile, workingFolder);
        } catch (Throwable t) {
            engine = null;
            throw t;
        }
    }
}
