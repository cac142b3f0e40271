/*
 * Makes text printable on one line: newline, carriage return and tab become backslash escapes,
 * other control bytes and DEL become \x with two uppercase hex digits, and every other byte, 0x80
 * and above included, is kept.
 */
#include "common/printable.h"

namespace brindle::common {

std::string printable(std::string_view text) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            // Byte 0x1B gives the high digit 1 and the low digit B, so \x1B.
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace brindle::common
