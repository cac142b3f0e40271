package brindle.jad;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;

// The facts the service needs from a class file before a decompiler sees it: the class's own
// internal name (this_class), such as "org/example/Outer$Inner", and whether the class is
// nested in another (a member, local or anonymous class), which its InnerClasses or NestHost
// attribute says.
public final class ClassName {
    private ClassName() {}

    // The bytes each constant pool tag takes after the tag, where the size is fixed.
    private static int fixedSize(int tag) {
        switch (tag) {
            case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18:
                return 4;
            case 5: case 6:
                return 8;
            case 7: case 8: case 16: case 19: case 20:
                return 2;
            case 15:
                return 3;
            default:
                return -1;
        }
    }

    // The internal name, or null when the bytes are not a class file that names itself.
    public static String of(byte[] bytes) {
        final Reader reader = Reader.of(bytes);
        return reader == null ? null : reader.name();
    }

    // Whether the class file holds a nested class; false for what is no class file.
    public static boolean isNested(byte[] bytes) {
        final Reader reader = Reader.of(bytes);
        return reader != null && reader.nested();
    }

    private static final class Reader {
        private final byte[] b;
        private final int[] at;      // where each constant pool entry starts
        private final int afterPool;

        private Reader(byte[] bytes, int[] at, int afterPool) {
            this.b = bytes;
            this.at = at;
            this.afterPool = afterPool;
        }

        static Reader of(byte[] bytes) {
            try {
                if (bytes.length < 10 || u4(bytes, 0) != 0xCAFEBABEL) return null;
                final int count = u2(bytes, 8);
                final int[] at = new int[count];
                int p = 10;
                for (int i = 1; i < count; i++) {
                    at[i] = p;
                    final int tag = bytes[p] & 0xFF;
                    if (tag == 1) {
                        p += 3 + u2(bytes, p + 1);
                    } else {
                        final int size = fixedSize(tag);
                        if (size < 0) return null;
                        p += 1 + size;
                        if (tag == 5 || tag == 6) i++;  // longs and doubles take two entries
                    }
                    if (p > bytes.length) return null;
                }
                return new Reader(bytes, at, p);
            } catch (ArrayIndexOutOfBoundsException e) {
                return null;
            }
        }

        private int thisClass() {
            return u2(b, afterPool + 2);
        }

        // The UTF-8 entry at `index`, or null.
        private String utf8(int index) throws IOException {
            if (index <= 0 || index >= at.length || (b[at[index]] & 0xFF) != 1) return null;
            // The entry's length and Java's modified UTF-8, as readUTF reads them.
            return new DataInputStream(new ByteArrayInputStream(b, at[index] + 1, b.length)).readUTF();
        }

        String name() {
            try {
                final int thisClass = thisClass();
                if (thisClass <= 0 || thisClass >= at.length || (b[at[thisClass]] & 0xFF) != 7) return null;
                return utf8(u2(b, at[thisClass] + 1));
            } catch (ArrayIndexOutOfBoundsException | IOException e) {
                return null;
            }
        }

        boolean nested() {
            try {
                final int thisClass = thisClass();
                int p = afterPool + 6;
                p += 2 + 2 * u2(b, p);           // the interfaces
                for (int members = 0; members < 2; members++) {  // the fields, then the methods
                    final int count = u2(b, p);
                    p += 2;
                    for (int i = 0; i < count; i++) p = skipAttributes(p + 6);
                }
                final int attributes = u2(b, p);
                p += 2;
                for (int i = 0; i < attributes; i++) {
                    final String name = utf8(u2(b, p));
                    final long length = u4(b, p + 2);
                    if ("NestHost".equals(name)) return true;
                    if ("InnerClasses".equals(name)) {
                        final int classes = u2(b, p + 6);
                        for (int c = 0; c < classes; c++) {
                            if (u2(b, p + 8 + 8 * c) == thisClass) return true;
                        }
                    }
                    p += 6 + (int) length;
                }
                return false;
            } catch (ArrayIndexOutOfBoundsException | IOException e) {
                return false;
            }
        }

        // Where the member whose attribute count is at `p` ends.
        private int skipAttributes(int p) {
            final int count = u2(b, p);
            p += 2;
            for (int i = 0; i < count; i++) p += 6 + (int) u4(b, p + 2);
            return p;
        }
    }

    private static int u2(byte[] b, int at) {
        return ((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF);
    }

    private static long u4(byte[] b, int at) {
        return ((long) u2(b, at) << 16) | u2(b, at + 2);
    }
}
