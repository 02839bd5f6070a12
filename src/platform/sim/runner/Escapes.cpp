/*
 * Decodes backslash escapes in one left-to-right pass, copying other bytes unchanged. unescape
 * reads the letter after each backslash; numeric escapes go through hexDigits and, for code
 * points, on to appendUtf8. The first bad escape ends the pass with a message and no text.
 */
#include "platform/sim/runner/Escapes.h"

#include <charconv>
#include <cstdint>

namespace wl::sim::scenario {

namespace {

// Picks the shortest of the one- to four-byte forms. U+20AC falls in the third: E0|02, 80|02,
// 80|2C gives E2 82 AC. Surrogates and values above 0x10FFFF must be ruled out by the caller.
void appendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::uint32_t> hexDigits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const char* first = text.data() + at;
    auto result = std::from_chars(first, first + count, value, 16);
    // from_chars succeeds on a partial match and stops at the first non-digit, so \x4g would pass
    // as 4 without the check on the end pointer.
    if (result.ec != std::errc() || result.ptr != first + count) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::string> unescape(std::string_view text, std::string& error) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            error = "a backslash ends the text";
            return std::nullopt;
        }
        char kind = text[i];
        switch (kind) {
            case '\\':
            case '"':
                out += kind;
                continue;
            case 'n':
                out += '\n';
                continue;
            case 't':
                out += '\t';
                continue;
            case 'r':
                out += '\r';
                continue;
            case 'x':
            case 'u':
            case 'U': {
                std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 8;
                auto value = hexDigits(text, i + 1, digits);
                if (!value) {
                    error = std::string("\\") + kind + " needs " + std::to_string(digits) +
                            " hexadecimal digits";
                    return std::nullopt;
                }
                // Leaves i on the last digit, and the loop's own ++i steps past it: in \x41B, i
                // goes from 1 to 3, then to 4, which is the B.
                i += digits;
                if (kind == 'x') {
                    out += static_cast<char>(*value);
                } else if (*value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) {
                    error = "\\" + std::string(1, kind) + " names no character";
                    return std::nullopt;
                } else {
                    appendUtf8(*value, out);
                }
                continue;
            }
            default:
                error = std::string("unknown escape \\") + kind;
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace wl::sim::scenario
