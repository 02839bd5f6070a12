/*
 * Splits version texts into numbers and compares them place by place. Each piece between dots goes
 * through parseComponent, and those it rejects leave no gap in the list. compareVersions then
 * walks both lists up to the longer one's length.
 */
#include "update/VersionComparison.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace wl::update {

namespace {

bool isAllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A piece as a signed 64-bit decimal; none for anything else, including values out of range.
std::optional<std::int64_t> parseComponent(std::string_view piece) {
    const bool hasSign = !piece.empty() && (piece.front() == '+' || piece.front() == '-');
    // A lone sign or an empty piece fails here, which makes the front() below valid. "2b" fails
    // too, where from_chars would stop after the 2 and succeed, and so does "+-5", which would
    // otherwise lose its plus and read as -5.
    if (!isAllDigits(hasSign ? piece.substr(1) : piece)) {
        return std::nullopt;
    }
    // from_chars takes a minus sign but not a plus sign.
    const std::string_view parsed = piece.front() == '+' ? piece.substr(1) : piece;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    // All digits can still be too large: 9223372036854775808 is one past the maximum and is
    // dropped.
    if (error != std::errc{} || end != parsed.data() + parsed.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<std::int64_t> versionComponents(std::string_view version) {
    std::vector<std::int64_t> components;
    while (true) {
        const std::size_t dot = version.find('.');
        const std::string_view piece = version.substr(0, dot);
        if (const auto value = parseComponent(piece)) {
            components.push_back(*value);
        }
        // The last piece has no dot after it and is handled before the loop ends, so "1..2" yields
        // 1, 2.
        if (dot == std::string_view::npos) {
            break;
        }
        version.remove_prefix(dot + 1);
    }
    return components;
}

bool compareVersions(std::string_view latest, std::string_view current) {
    const std::vector<std::int64_t> latestParts = versionComponents(latest);
    const std::vector<std::int64_t> currentParts = versionComponents(current);
    const std::size_t positions = std::max(latestParts.size(), currentParts.size());
    for (std::size_t i = 0; i < positions; ++i) {
        // Padding with 0 makes "1.2" and "1.2.0" equal, while "1.10" beats "1.9" because 10 and 9
        // are compared as numbers.
        const std::int64_t l = i < latestParts.size() ? latestParts[i] : 0;
        const std::int64_t c = i < currentParts.size() ? currentParts[i] : 0;
        if (l != c) {
            return l > c;
        }
    }
    return false;
}

}  // namespace wl::update
