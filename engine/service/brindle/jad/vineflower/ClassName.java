package brindle.jad.vineflower;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;

// The one fact the service needs from a class file before Vineflower sees it: the class's own
// internal name (this_class), such as "org/example/Outer$Inner".
final class ClassName {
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
    static String of(byte[] bytes) {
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
            final int thisClass = u2(bytes, p + 2);
            if (thisClass <= 0 || thisClass >= count || (bytes[at[thisClass]] & 0xFF) != 7) return null;
            final int name = u2(bytes, at[thisClass] + 1);
            if (name <= 0 || name >= count || (bytes[at[name]] & 0xFF) != 1) return null;
            // The entry's length and Java's modified UTF-8, as readUTF reads them.
            return new DataInputStream(new ByteArrayInputStream(bytes, at[name] + 1, bytes.length)).readUTF();
        } catch (ArrayIndexOutOfBoundsException | IOException e) {
            return null;
        }
    }

    private static int u2(byte[] b, int at) {
        return ((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF);
    }

    private static long u4(byte[] b, int at) {
        return ((long) u2(b, at) << 16) | u2(b, at + 2);
    }
}
