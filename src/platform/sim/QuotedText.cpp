/*
 * Quotes text byte by byte: a newline becomes \x0a, while bytes from 0x80 up pass unchanged, which
 * keeps UTF-8 whole.
 */
#include "platform/sim/QuotedText.h"

namespace wl::sim {

std::string quotedForDisplay(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    // Unsigned, or bytes from 0x80 up could be negative and pass for control bytes.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace wl::sim
