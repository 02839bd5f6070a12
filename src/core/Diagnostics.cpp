/*
 * Turns names and coordinates into text that reads unambiguously. A name is decoded into scalars,
 * each either copied byte for byte or escaped; a point is built from two separately formatted
 * numbers. Nothing here keeps state between calls.
 */
#include "core/Diagnostics.h"

#include <charconv>
#include <cmath>

#include "core/Utf8.h"

namespace wl::core {

namespace {

bool isControl(std::int32_t codepoint) {
    return codepoint < 0x20 || codepoint == 0x7F || (codepoint >= 0x80 && codepoint <= 0x9F);
}

void appendEscapedBytes(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        // Plain char may be signed, and a byte such as 0x9b would then give a negative index into
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

// Where positional notation stays short enough to read; beyond it the exponent form is both
// shorter and clearer.
bool readsBetterPositionally(double value) {
    const double magnitude = std::fabs(value);
    return magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
}

}  // namespace

std::string printableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const Utf8Scalar& scalar : decodeUtf8(name)) {
        const std::string_view sequence = name.substr(scalar.offset, scalar.length);
        if (scalar.codepoint < 0 || isControl(scalar.codepoint)) {
            appendEscapedBytes(out, sequence);
        } else {
            out.append(sequence);
        }
    }
    return out;
}

std::string formatCoordinate(double value) {
    // The range limit in readsBetterPositionally keeps fixed notation under 30 characters; 1e+300
    // written out would need 301.
    char buffer[64];
    const std::to_chars_result result =
        readsBetterPositionally(value)
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
            : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Whole numbers come back without a fraction, so 12 becomes 12.0; 1e+300 has its e and stays,
    // and the finite test keeps inf from becoming inf.0.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string formatPoint(platform::Point point) {
    std::string text = "(";
    text += formatCoordinate(point.x);
    text += ", ";
    text += formatCoordinate(point.y);
    text += ")";
    return text;
}

}  // namespace wl::core
