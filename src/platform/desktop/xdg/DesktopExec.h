#pragma once

#include <string>
#include <string_view>

namespace wl::desktop::xdg {

// One argument of a desktop entry's Exec value, quoted so that a launcher reads it back as exactly
// `argument`: always in double quotes, with '"', '`', '$' and '\' escaped by a backslash and '%'
// doubled, since a lone '%' would start a field code. The result is the value before the key
// file's own escaping of string values (GKeyFile adds that when the value is set).
std::string quoteExecArgument(std::string_view argument);

}  // namespace wl::desktop::xdg
