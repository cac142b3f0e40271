package brindle.jad;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.Test;

public class ProtocolTest {
    private static byte[] frame(byte kind, byte[] body) throws IOException {
        final ByteArrayOutputStream out = new ByteArrayOutputStream();
        Protocol.answer(Channels.newChannel(out), kind, body);
        return out.toByteArray();
    }

    // The magic followed by `rest`.
    private static byte[] magicAnd(int... rest) {
        final byte[] bytes = java.util.Arrays.copyOf(Protocol.MAGIC, Protocol.MAGIC.length + rest.length);
        for (int i = 0; i < rest.length; i++) bytes[Protocol.MAGIC.length + i] = (byte) rest[i];
        return bytes;
    }

    @Test
    public void everyAnswerHasItsHeaderAnEmptyBodyIncluded() throws IOException {
        assertArrayEquals(magicAnd(1, 0, 0, 0, 0), frame(Answer.NO_SOURCE, new byte[0]));
        assertArrayEquals(magicAnd(0, 0, 0, 0, 2, 'x', '\n'), frame(Answer.SOURCE, "x\n".getBytes(StandardCharsets.UTF_8)));
        final ByteArrayOutputStream started = new ByteArrayOutputStream();
        Protocol.started(Channels.newChannel(started));
        assertArrayEquals(magicAnd(Protocol.STARTED, 0, 0, 0, 0), started.toByteArray());
        // A body past 64 KiB arrives whole.
        final byte[] big = new byte[300_000];
        big[big.length - 1] = 7;
        final byte[] sent = frame(Answer.SOURCE, big);
        assertEquals(9 + big.length, sent.length);
        assertEquals(big.length, ByteBuffer.wrap(sent, 5, 4).getInt());
        assertEquals(7, sent[sent.length - 1]);
    }

    private static byte[] request(byte[] magic, String key, int timeout, int delay, String path, String folder,
                                  String engine) {
        final ByteBuffer b = ByteBuffer.allocate(1024);
        b.put(magic);
        for (String field : new String[] {key, null, path, folder, engine}) {
            if (field == null) {
                b.putInt(timeout).putInt(delay);
                continue;
            }
            final byte[] bytes = field.getBytes(StandardCharsets.UTF_8);
            b.putInt(bytes.length).put(bytes);
        }
        return java.util.Arrays.copyOf(b.array(), b.position());
    }

    private static Protocol.Request read(byte[] bytes) throws IOException {
        return Protocol.read(Channels.newChannel(new ByteArrayInputStream(bytes)));
    }

    @Test
    public void readsARequestOfThisProtocolOnly() throws IOException {
        final Protocol.Request r = read(request(Protocol.MAGIC, "key", 0xFFFFFFFF, 25, "/源/A.class", "/w", "procyon"));
        assertEquals(new Protocol.Request("key", 0xFFFFFFFFL, 25, "/源/A.class", "/w", "procyon"), r);
        final byte[] older = "BRJ3".getBytes(StandardCharsets.UTF_8);
        assertNull(read(request(older, "key", 1, 0, "/A.class", "/w", "default")), "the protocol before the engine field");
        final byte[] whole = request(Protocol.MAGIC, "key", 1, 0, "/A.class", "/w", "default");
        assertThrows(IOException.class, () -> read(java.util.Arrays.copyOf(whole, whole.length - 1)));
        final ByteBuffer tooLong = ByteBuffer.allocate(8).put(Protocol.MAGIC).putInt(65 * 1024);
        assertThrows(IOException.class, () -> read(tooLong.array()));
    }
}
