package brindle.jad.check;

import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

// What a class file says about the types around it: its version, its supertypes, every type
// it names (in its constant pool, its descriptors and generic signatures, its annotations)
// and every field or method it reaches on another type. A missing type is the user's folder's
// doing only when the class file itself names it; these are the names it names.
final class ClassFacts {
    // A field or method the class file reaches, named by the type it reaches it through.
    record Member(String owner, String name) {}

    final int major;
    final String name;              // its own binary name, with '/'
    final String superName;         // null for java/lang/Object and module-info
    final List<String> interfaces;
    final Set<String> types;        // every binary name it names, with '/'
    final Set<Member> members;      // reached on other types (or on itself)
    final Set<String> declared;     // the names of its own fields and methods

    private ClassFacts(int major, String name, String superName, List<String> interfaces, Set<String> types,
                       Set<Member> members, Set<String> declared) {
        this.major = major;
        this.name = name;
        this.superName = superName;
        this.interfaces = interfaces;
        this.types = types;
        this.members = members;
        this.declared = declared;
    }

    static final class FormatException extends Exception {
        private static final long serialVersionUID = 1L;

        FormatException(String message) {
            super(message);
        }
    }

    // Reads a class file's bytes. Throws FormatException for anything that is not a class
    // file this reader can follow.
    static ClassFacts read(byte[] bytes) throws FormatException {
        try {
            return new Reader(bytes).read();
        } catch (IndexOutOfBoundsException | IllegalArgumentException e) {
            throw new FormatException("a class file cut short or malformed");
        }
    }

    private static final class Reader {
        private final byte[] b;
        private int at;

        Reader(byte[] bytes) {
            this.b = bytes;
        }

        private int u1() {
            return b[at++] & 0xFF;
        }

        private int u2() {
            final int v = ((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF);
            at += 2;
            return v;
        }

        ClassFacts read() throws FormatException {
            if (b.length < 10 || (u2() << 16 | u2()) != 0xCAFEBABE) throw new FormatException("not a class file");
            u2();  // minor
            final int major = u2();
            final int count = u2();
            final byte[] tags = new byte[count];
            final int[] offsets = new int[count];
            for (int i = 1; i < count; i++) {
                final int tag = u1();
                tags[i] = (byte) tag;
                offsets[i] = at;
                switch (tag) {
                    case 1 -> at += 2 + (((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF));  // Utf8
                    case 3, 4, 9, 10, 11, 12, 17, 18 -> at += 4;
                    case 5, 6 -> {  // Long and Double take two entries
                        at += 8;
                        ++i;
                    }
                    case 7, 8, 16, 19, 20 -> at += 2;
                    case 15 -> at += 3;
                    default -> throw new FormatException("an unknown constant pool tag " + tag);
                }
            }
            final Pool pool = new Pool(b, tags, offsets);
            u2();  // access flags
            final String name = pool.className(u2());
            final int superIndex = u2();
            final String superName = superIndex == 0 ? null : pool.className(superIndex);
            final int interfaceCount = u2();
            final String[] interfaces = new String[interfaceCount];
            for (int i = 0; i < interfaceCount; i++) interfaces[i] = pool.className(u2());
            final Set<String> declared = new HashSet<>();
            for (int kind = 0; kind < 2; kind++) {  // fields, then methods
                final int memberCount = u2();
                for (int i = 0; i < memberCount; i++) {
                    u2();  // access flags
                    declared.add(pool.utf8(u2()));
                    u2();  // descriptor
                    skipAttributes();
                }
            }

            final Set<String> types = new LinkedHashSet<>();
            final Set<Member> members = new LinkedHashSet<>();
            // Strings that are string constants, module or package names are not type names.
            final Set<Integer> notTypes = new HashSet<>();
            for (int i = 1; i < count; i++) {
                if (tags[i] == 8 || tags[i] == 19 || tags[i] == 20) notTypes.add(pool.u2(offsets[i]));
            }
            for (int i = 1; i < count; i++) {
                switch (tags[i]) {
                    case 7 -> {
                        final String n = pool.utf8(pool.u2(offsets[i]));
                        if (n.startsWith("[")) Signatures.names(n, types);
                        else types.add(n);
                        notTypes.add(pool.u2(offsets[i]));
                    }
                    case 9, 10, 11 -> {
                        final String owner = pool.className(pool.u2(offsets[i]));
                        final int nameAndType = pool.u2(offsets[i] + 2);
                        members.add(new Member(owner, pool.utf8(pool.u2(offsets[nameAndType]))));
                    }
                    default -> {}
                }
            }
            // Descriptors and signatures: of fields, methods, local variables, annotations,
            // method types and the class itself. Any other string fails to parse as one and
            // names nothing.
            for (int i = 1; i < count; i++) {
                if (tags[i] == 1 && !notTypes.contains(i)) Signatures.names(pool.utf8(i), types);
            }
            types.remove(name);
            return new ClassFacts(major, name, superName, List.of(interfaces), types, members, Set.copyOf(declared));
        }

        private void skipAttributes() {
            final int count = u2();
            for (int i = 0; i < count; i++) {
                u2();  // name
                final long length = ((long) u2() << 16) | u2();
                if (length > b.length - at) throw new IllegalArgumentException("an attribute past the end");
                at += (int) length;
            }
        }
    }

    private record Pool(byte[] b, byte[] tags, int[] offsets) {
        int u2(int at) {
            return ((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF);
        }

        String utf8(int index) {
            if (tags[index] != 1) throw new IllegalArgumentException("not a Utf8 entry");
            final int start = offsets[index];
            return Modified.utf8(b, start + 2, u2(start));
        }

        String className(int index) {
            if (tags[index] != 7) throw new IllegalArgumentException("not a Class entry");
            return utf8(u2(offsets[index]));
        }
    }

    // The class file's modified UTF-8 (no 4-byte forms; NUL as two bytes).
    private static final class Modified {
        static String utf8(byte[] b, int start, int length) {
            final StringBuilder s = new StringBuilder(length);
            int i = start;
            final int end = start + length;
            while (i < end) {
                final int c = b[i++] & 0xFF;
                if (c < 0x80) {
                    s.append((char) c);
                } else if ((c & 0xE0) == 0xC0) {
                    s.append((char) (((c & 0x1F) << 6) | (b[i++] & 0x3F)));
                } else {
                    s.append((char) (((c & 0x0F) << 12) | ((b[i] & 0x3F) << 6) | (b[i + 1] & 0x3F)));
                    i += 2;
                }
            }
            if (i != end) throw new IllegalArgumentException("a Utf8 entry cut short");
            return s.toString();
        }
    }
}
