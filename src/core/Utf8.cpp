/*
 * Splits a byte string into scalars whose offsets and lengths cover the input without gap or
 * overlap, even where it is not valid UTF-8.
 */
#include "core/Utf8.h"

#include <utf8proc.h>

namespace wl::core {

std::vector<Utf8Scalar> decodeUtf8(std::string_view text) {
    std::vector<Utf8Scalar> scalars;
    std::size_t offset = 0;
    while (offset < text.size()) {
        utf8proc_int32_t codepoint = -1;
        const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
        const utf8proc_ssize_t read = utf8proc_iterate(
            bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
        // A failed read still advances one byte, so the loop ends: "a", 0xFF, "b" gives lengths 1,
        // 1, 1.
        const std::size_t length = read > 0 ? static_cast<std::size_t>(read) : 1;
        scalars.push_back({read > 0 ? codepoint : -1, offset, length});
        offset += length;
    }
    return scalars;
}

}  // namespace wl::core
