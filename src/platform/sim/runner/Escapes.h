#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/QuotedText.h"

namespace wl::sim::scenario {

// Turns the escapes of scenario text into the characters they stand for: \\ \" \n \t \r, \xNN (one
// raw byte, so invalid UTF-8 can be scripted), \uXXXX and \UXXXXXXXX (a code point, as UTF-8).
// None, with `error` set, for an unknown or incomplete escape or a code point that is not a
// character.
std::optional<std::string> unescape(std::string_view text, std::string& error);

}  // namespace wl::sim::scenario

namespace wl::sim::scenario {

using wl::sim::quotedForDisplay;

}  // namespace wl::sim::scenario
