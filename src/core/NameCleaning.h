#pragma once

#include <string>
#include <string_view>

namespace wl::core {

// The one form in which application names meet the exclusion set: white space and newlines
// trimmed from both ends, then every U+200B..U+200F removed (trimming is not repeated after).
std::string cleanedAppName(std::string_view name);

// Canonical composition (NFC), so that canonically equivalent names compare and hash equal.
// Invalid UTF-8 is returned unchanged.
std::string toNFC(std::string_view text);

}  // namespace wl::core
