package brindle.jad.check;

import java.util.List;

// One compiler error as the classification needs it: what kind of thing went wrong and the
// names it went wrong on, whichever compiler reported it. The compilers' own codes and
// messages stay in the backends; names are as the compiler gives them (dotted, maybe as
// written in the source, maybe binary with '/'). `start` and `end` (-1 where the compiler does
// not say) are the characters of the source the error is about, end excluded; `arguments` what
// the compiler names in its message (for ecj its problem's arguments, for javac none).
record Finding(Kind kind, String name, String owner, long line, long column, String code, String message, int start,
               int end, List<String> arguments) {
    enum Kind {
        // A type name could not be resolved: `name` as the source writes it (Foo, a.b.Foo).
        TYPE,
        // A package, or a qualifier taken for one, does not exist: `name` as written.
        PACKAGE,
        // A type that a class file read by the compiler, or a member's signature, names is
        // not there: `name` as the compiler gives it.
        INDIRECT,
        // A field or method was not found on `owner`, or no overload of it applies: `name`
        // the member's, `owner` the type it was looked up in (null when not given).
        MEMBER,
        // `super` could not be resolved in the class `owner`.
        SUPER,
        // A method marked @Override overrides nothing: `owner` its class, or for an anonymous
        // class `name` the type it is made from.
        OVERRIDE,
        // A value of the type `owner` cannot be converted to the type wanted.
        CONVERSION,
        // The type `owner` has an inconsistent hierarchy, or does not implement an inherited
        // abstract method.
        HIERARCHY,
        // A lambda's or method reference's target type is not a functional interface.
        TARGET,
        // An error about a type or call the compiler could not resolve, reported where it is
        // used (a caught exception that a call it could not resolve may have thrown): it
        // follows from the error that left it unresolved.
        DEPENDENT,
        // Anything else: always the engine's own.
        OTHER
    }

    static Finding other(long line, long column, String code, String message) {
        return other(line, column, code, message, -1, -1, List.of());
    }

    static Finding other(long line, long column, String code, String message, int start, int end,
                         List<String> arguments) {
        return new Finding(Kind.OTHER, null, null, line, column, code, message, start, end, List.copyOf(arguments));
    }

    Finding as(Kind kind, String name, String owner) {
        return new Finding(kind, name, owner, line, column, code, message, start, end, arguments);
    }
}
