package brindle.quality;

import java.util.List;
import java.util.Set;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// Why a source does not compile: each javac error put into a cause, by its diagnostic code,
// refined where the message tells more. The first rule that matches names the cause; an error
// no rule knows is a cause of its own, named by its code, so nothing is hidden.
final class Causes {
    static final String NO_SOURCE = "no source (jad failed)";
    static final String SYNTAX = "syntax error";

    private Causes() {}

    // A rule matches an error of its codes whose message (or, for a rule `onSource`, whose
    // message or source line) the pattern finds something in.
    private record Rule(Predicate<String> code, Pattern message, String cause, boolean onSource) {
        Rule(Predicate<String> code, Pattern message, String cause) {
            this(code, message, cause, false);
        }

        boolean matches(String errorCode, String errorMessage, String sourceLine) {
            if (!code.test(errorCode)) return false;
            if (message == null) return true;
            return message.matcher(errorMessage).find() || (onSource && message.matcher(sourceLine).find());
        }
    }

    private static Predicate<String> anyCode() {
        return code -> true;
    }

    private static Predicate<String> codes(String... names) {
        final Set<String> set = Set.of(names);
        return code -> set.contains(code.replaceFirst("^compiler\\.err\\.", ""));
    }

    private static Predicate<String> codesStarting(String... prefixes) {
        return code -> {
            final String name = code.replaceFirst("^compiler\\.err\\.", "");
            for (String prefix : prefixes) if (name.startsWith(prefix)) return true;
            return false;
        };
    }

    private static Pattern text(String regex) {
        return Pattern.compile(regex);
    }

    private static final Predicate<String> RESOLVE = codesStarting("cant.resolve");
    private static final Predicate<String> CONVERSION =
            codes("prob.found.req", "cant.apply.symbol", "cant.apply.symbols", "cant.apply.diamond.1");

    // The errors javac's parser reports.
    private static final Predicate<String> PARSER = codes("expected", "expected2", "expected3",
            "expected4", "illegal.start.of.expr", "illegal.start.of.type", "illegal.start.of.stmt",
            "not.stmt", "premature.eof", "orphaned", "else.without.if", "catch.without.try",
            "finally.without.try", "try.without.catch.finally.or.resource.decls", "illegal.char",
            "unclosed.str.lit", "unclosed.char.lit", "unclosed.comment", "unclosed.text.block",
            "empty.char.lit", "illegal.esc.char", "illegal.unicode.esc", "int.number.too.large",
            "invalid.meth.decl.ret.type.req", "variable.not.allowed", "dot.class.expected",
            "class.not.allowed", "this.as.identifier", "underscore.as.identifier",
            "use.of.underscore.not.allowed", "restricted.type.not.allowed.here",
            "restricted.type.not.allowed", "illegal.dot", "malformed.fp.lit", "illegal.line.end.in.char.lit",
            "invalid.hex.number", "invalid.binary.number", "array.dimension.missing",
            "illegal.array.creation.both.dimension.and.initialization", "wrong.receiver",
            "varargs.must.be.last", "modifier.not.allowed.here", "repeated.modifier",
            "enum.constant.expected", "enum.constant.not.expected", "default.allowed.in.intf.annotation.member",
            "invalid.lambda.parameter.declaration", "initializer.not.allowed");

    private static final List<Rule> RULES = List.of(
            // What the decompilers write for what they could not do.
            new Rule(anyCode(), text("ProcyonInvokeDynamicHelper"), "Procyon's invokedynamic helper", true),
            new Rule(anyCode(), text("SwitchBootstraps|\\b(typeSwitch|enumSwitch)\\b"),
                    "pattern switch left as its bootstrap call", true),
            new Rule(RESOLVE, text("symbol:\\s+variable\\s+(Label_|Block_|label)\\w*"), "break, continue or label"),
            new Rule(RESOLVE, text("symbol:\\s+\\S+\\s+(\\$SwitchMap\\$|\\$SWITCH_TABLE\\$|\\$VALUES)"),
                    "switch on an enum (the compiler's switch map)"),
            new Rule(anyCode(), text("\\b(access\\$\\d+|this\\$\\d+|val\\$\\w+|lambda\\$\\w+)|\\$assertionsDisabled"),
                    "compiler-made member named (accessor, outer this, captured value)"),
            // Nested classes: a reference the source cannot make.
            new Rule(RESOLVE, text("symbol:\\s+(class|variable)\\s+\\S*\\$"), "inner or anonymous class reference"),
            new Rule(codes("doesnt.exist"), text("package\\s+(\\S+\\.)?[A-Z][\\w$]*\\s+does not exist"),
                    "inner class reference (Outer.Inner)"),
            new Rule(codes("encl.class.required", "not.encl.class", "qualified.new.of.static.class"), null,
                    "inner class: outer instance or static context"),
            new Rule(codes("non-static.cant.be.ref", "cant.ref.before.ctor.called"), text("\\bthis\\b|\\$"),
                    "inner class: outer instance or static context"),
            new Rule(codes("non-static.cant.be.ref"), text("type variable"), "type variable not declared or out of scope"),
            new Rule(codes("non-static.cant.be.ref"), null, "non-static member used from a static context"),
            new Rule(codes("anon.class.impl.intf.no.args", "anon.class.impl.intf.no.typeargs",
                    "anon.class.impl.intf.no.qual.for.new", "cant.inherit.from.anon"), null,
                    "anonymous class"),
            // Lambdas and method references: their target type.
            new Rule(anyCode(), text("lambda expression|method reference|lambda body|functional interface"),
                    "lambda or method reference target type"),
            new Rule(codesStarting("invalid.mref", "incompatible.ret.type.in.lambda", "incompatible.arg.types.in.lambda",
                    "incompatible.thrown.types.in.mref", "not.a.functional.intf", "unexpected.lambda",
                    "unexpected.mref"), null, "lambda or method reference target type"),
            // Generics.
            new Rule(anyCode(), text("inference variable|inferred type|equality constraints|lower bounds:|"
                    + "upper bounds:|no instance\\(s\\) of type variable|cannot infer type arguments"),
                    "generic type inferred wrongly"),
            new Rule(anyCode(), text("capture#\\d+"), "wildcard capture (generic type)"),
            new Rule(codes("not.within.bounds", "type.found.req", "generic.throwable", "cant.apply.diamond",
                    "wrong.number.type.args", "improperly.formed.type.param.missing",
                    "improperly.formed.type.inner.raw.param", "illegal.generic.type.for.instof",
                    "name.clash.same.erasure", "name.clash.same.erasure.no.override"), null,
                    "generic type use (bounds, arguments, erasure)"),
            new Rule(codes("instanceof.reifiable.not.safe"), null, "instanceof with a generic type (not reifiable)"),
            // Casts.
            new Rule(CONVERSION, text("\\bObject cannot be converted to"), "missing cast from Object"),
            new Rule(CONVERSION, text("cannot be converted to [A-Z][A-Z0-9]?\\b(?![.<])"),
                    "missing cast to a type variable"),
            new Rule(CONVERSION, text("\\S+<.*> cannot be converted to \\S+<|(\\S+) cannot be converted to \\1<"),
                    "generic type arguments lost or raw"),
            new Rule(CONVERSION, text("possible lossy conversion"), "narrowing conversion without a cast"),
            new Rule(CONVERSION, text("\\b(int|byte|short|char|long) cannot be converted to boolean|"
                    + "boolean cannot be converted to (int|byte|short|char|long)"),
                    "boolean and int mixed up"),
            new Rule(codes("prob.found.req"), text("unexpected return value|missing return value"),
                    "reachability or return"),
            new Rule(codes("prob.found.req"), text("cannot be converted to"), "incompatible types (other)"),
            new Rule(codesStarting("cant.apply.symbol", "cant.apply.diamond"), text("argument lists differ in length"),
                    "no method or constructor for these arguments (their number)"),
            new Rule(codesStarting("cant.apply.symbol", "cant.apply.diamond"), null,
                    "no method or constructor for these arguments (their types)"),
            new Rule(codes("ref.ambiguous"), null, "ambiguous method call"),
            // Names.
            new Rule(codes("doesnt.exist"), null, "missing package (import)"),
            new Rule(RESOLVE, Pattern.compile("symbol:\\s+class\\s+[A-Z][A-Z0-9_]{0,3}\\s*$", Pattern.MULTILINE),
                    "type variable not declared or out of scope"),
            new Rule(RESOLVE, text("symbol:\\s+class"), "unknown type (missing import or qualification)"),
            new Rule(RESOLVE, text("symbol:\\s+variable"), "unknown variable or field"),
            new Rule(RESOLVE, text("symbol:\\s+method"), "unknown method"),
            new Rule(codes("already.defined", "already.defined.single.import", "already.defined.this.unit",
                    "already.defined.static.single.import", "duplicate.class"), null,
                    "duplicate name (already defined)"),
            new Rule(codes("report.access", "not.def.access.class.intf.cant.access", "not.def.public.cant.access",
                    "not.def.access.package.cant.access", "not.def.access.class.intf.cant.access.reason"),
                    null, "access to a member it cannot see"),
            // Flow: definite assignment, exceptions, reachability.
            new Rule(codes("var.might.not.have.been.initialized", "var.might.already.be.assigned",
                    "var.not.initialized.in.default.constructor", "var.might.be.assigned.in.loop",
                    "final.parameter.may.not.be.assigned", "cant.assign.val.to.var",
                    "cant.assign.val.to.final.var", "try.resource.may.not.be.assigned"), null,
                    "definite assignment (final or uninitialized variable)"),
            new Rule(codes("local.var.accessed.from.icls.needs.final", "cant.ref.non.effectively.final.var"),
                    null, "captured variable not effectively final"),
            new Rule(codesStarting("unreported.exception"), null, "checked exception not caught or declared"),
            new Rule(codes("except.never.thrown.in.try", "except.already.caught", "multicatch.types.must.be.disjoint"),
                    null, "try/catch: an exception never thrown or caught twice"),
            new Rule(codes("missing.ret.stmt", "unreachable.stmt", "initializer.must.be.able.to.complete.normally",
                    "ret.outside.meth", "cant.ret.val.from.meth.decl.void"), null,
                    "reachability or return"),
            new Rule(codes("break.outside.switch.loop", "cont.outside.loop", "undef.label", "label.already.in.use",
                    "not.loop.label",
                    "break.outside.switch.expression", "continue.outside.switch.expression",
                    "return.outside.switch.expression", "no.switch.expression", "no.switch.expression.qualify"),
                    null, "break, continue or label"),
            // Switches and patterns.
            new Rule(codes("enum.label.must.be.unqualified.enum", "enum.label.must.be.enum.constant",
                    "string.const.req", "const.expr.req", "duplicate.case.label", "duplicate.default.label",
                    "not.exhaustive", "not.exhaustive.statement", "pattern.dominated", "flows.through.to.pattern",
                    "flows.through.from.pattern", "unconditional.pattern.and.default",
                    "duplicate.unconditional.pattern", "switch.mixing.case.types", "default.label.not.allowed",
                    "pattern.expected", "constant.label.not.compatible", "enum.cant.be.instantiated",
                    "switch.case.unexpected.statement", "switch.expression.empty",
                    "switch.expression.completes.normally", "switch.expression.no.result.expressions",
                    "deconstruction.pattern.only.records",
                    "incorrect.number.of.nested.patterns", "guard.has.constant.expression.false",
                    "cannot.assign.not.declared.guard", "pattern.type.cannot.infer",
                    "default.and.both.boolean.values"), null,
                    "switch or pattern (enum, string, patterns)"),
            // Declarations.
            new Rule(codes("call.must.be.first.stmt.in.ctor", "call.must.only.appear.in.ctor",
                    "calls.not.allowed.here", "recursive.ctor.invocation"), null,
                    "constructor call not first (or misplaced)"),
            new Rule(codes("does.not.override.abstract", "abstract.cant.be.instantiated", "abstract.cant.be.accessed.directly",
                    "missing.meth.body.or.decl.abstract", "intf.meth.cant.have.body", "abstract.meth.cant.have.body",
                    "method.does.not.override.superclass")
                    .or(codesStarting("override.")), null, "override or abstract method"),
            new Rule(codes("cant.inherit.from.final", "intf.expected.here", "no.intf.expected.here",
                    "cyclic.inheritance", "cant.extend.intf.annotation", "enum.types.not.extensible",
                    "enum.no.subclassing", "invalid.permits.clause", "cant.inherit.from.sealed",
                    "non.sealed.sealed.or.final.expected", "non.sealed.or.sealed.expected",
                    "local.classes.cant.extend.sealed", "sealed.class.must.have.subclasses"), null,
                    "class header (extends, implements, sealed)"),
            new Rule(codes("mod.not.allowed.here", "illegal.combination.of.modifiers", "illegal.enum.static.ref",
                    "static.declaration.not.allowed.in.inner.classes", "icls.cant.have.static.decl",
                    "record.cant.declare.field.modifiers", "invalid.canonical.constructor.in.record",
                    "invalid.accessor.method.in.record", "first.statement.must.be.call.to.another.constructor"),
                    null, "modifiers or record and enum declarations"),
            new Rule(codes("cant.deref", "operator.cant.be.applied", "operator.cant.be.applied.1",
                    "incomparable.types", "array.req.but.found", "void.not.allowed.here",
                    "illegal.initializer.for.type"), null, "operator or operand types"),
            new Rule(codes("illegal.forward.ref", "illegal.self.ref"), null, "forward reference in an initializer"),
            new Rule(codesStarting("annotation.", "duplicate.annotation", "cant.type.annotate",
                    "invalid.repeatable.annotation"), null, "annotation misplaced or incomplete"),
            new Rule(codes("class.public.should.be.in.file"), null, "class name not the file's"),
            new Rule(codes("cant.access"), null, "class file cannot be read (class path)"),
            new Rule(PARSER, null, SYNTAX));

    // The cause of one error; `sourceLine` is the text of the line javac names ("" for none).
    static String of(String code, String message, String sourceLine) {
        for (Rule rule : RULES) if (rule.matches(code, message, sourceLine)) return rule.cause();
        return code;
    }

    private static final Pattern FIELD = Pattern.compile("^\\s*(\\w+):\\s*(.*)$");

    // The message on one line, for an example: its headline, then what javac gives below it but
    // the long lists (location, required, found).
    static String oneLine(String message) {
        final String[] lines = message.split("\n");
        final StringBuilder text = new StringBuilder(lines[0].strip());
        for (int i = 1; i < lines.length; ++i) {
            final Matcher field = FIELD.matcher(lines[i]);
            if (!field.matches()) {
                if (!lines[i].isBlank()) text.append("; ").append(lines[i].strip());
            } else if (field.group(1).equals("symbol") || field.group(1).equals("reason")) {
                text.append("; ").append(field.group(2).strip());
            }
        }
        return text.toString().replaceAll("\\s+", " ");
    }
}
