package brindle.jad;

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;

// Loads a decompiler of its own (and the code that drives it) from the class path, and
// everything else from the service's own loader: a decompiler that keeps state in static
// fields (Procyon) needs one for each decompile that may run at once. It has no name, so stack
// traces show its classes as a cold run's class path does.
final class EngineLoader extends URLClassLoader {
    private final String[] own;

    private EngineLoader(URL[] classPath, ClassLoader parent, String[] own) {
        super(classPath, parent);
        this.own = own;
    }

    // A fresh Procyon over the jars of this VM's class path.
    static Engine newProcyon() throws ReflectiveOperationException, MalformedURLException {
        return load("brindle.jad.procyon.ProcyonEngine", "com.strobel.", "brindle.jad.procyon.");
    }

    // A fresh `engineClass`, whose classes and those of the packages `own` names come from a
    // loader of their own.
    private static Engine load(String engineClass, String... own) throws ReflectiveOperationException,
                                                                         MalformedURLException {
        final List<URL> urls = new ArrayList<>();
        for (String entry : System.getProperty("java.class.path").split(File.pathSeparator)) {
            if (!entry.isEmpty()) urls.add(new File(entry).toURI().toURL());
        }
        final EngineLoader loader =
                new EngineLoader(urls.toArray(new URL[0]), EngineLoader.class.getClassLoader(), own);
        try {
            return (Engine) Class.forName(engineClass, true, loader).getConstructor().newInstance();
        } catch (InvocationTargetException e) {
            throw new IllegalStateException("cannot start " + engineClass, e.getCause());
        }
    }

    @Override
    protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
        for (String prefix : own) {
            if (!name.startsWith(prefix)) continue;
            synchronized (getClassLoadingLock(name)) {
                Class<?> c = findLoadedClass(name);
                if (c == null) c = findClass(name);
                if (resolve) resolveClass(c);
                return c;
            }
        }
        return super.loadClass(name, resolve);
    }
}
