#include "core/NameCleaning.h"

#include "core/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <utf8proc.h>

namespace wl::core {

namespace {

// White space and newlines: U+0009..U+000D, U+0085 and the separators Zs, Zl, Zp.
bool isWhitespaceOrNewline(utf8proc_int32_t codepoint) {
    if (codepoint < 0) {
        return false;
    }
    if ((codepoint >= 0x09 && codepoint <= 0x0D) || codepoint == 0x85) {
        return true;
    }
    const utf8proc_category_t category = utf8proc_category(codepoint);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

// Invisible characters that some applications put into their names: U+200B zero width space,
// U+200C/U+200D (non-)joiner, U+200E/U+200F direction marks. U+2060 and U+FEFF are kept.
bool isRemovedInvisible(utf8proc_int32_t codepoint) {
    return codepoint >= 0x200B && codepoint <= 0x200F;
}

}  // namespace

std::string cleanedAppName(std::string_view name) {
    const std::vector<Utf8Scalar> scalars = decodeUtf8(name);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && isWhitespaceOrNewline(scalars[first].codepoint)) {
        ++first;
    }
    while (last > first && isWhitespaceOrNewline(scalars[last - 1].codepoint)) {
        --last;
    }
    // Removal comes after trimming and trimming is not repeated: a zero width space in front of a
    // space leaves that space in place.
    std::string cleaned;
    cleaned.reserve(name.size());
    for (std::size_t i = first; i < last; ++i) {
        if (!isRemovedInvisible(scalars[i].codepoint)) {
            cleaned.append(name.substr(scalars[i].offset, scalars[i].length));
        }
    }
    return cleaned;
}

std::string toNFC(std::string_view text) {
    // ASCII text is its own composed form, and most names are ASCII.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(text);
    }
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0) {
        // Not valid UTF-8: no canonical form exists, so the bytes are compared as they are.
        std::free(composed);
        return std::string(text);
    }
    std::string result(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
    std::free(composed);
    return result;
}

}  // namespace wl::core
