#pragma once

#include <string>
#include <string_view>

namespace wl::sim {

// `text` in double quotes, with quotes, backslashes and control bytes escaped, so that a hostile
// name can neither break a line of a transcript or menu dump nor drive a terminal, and so that it
// reads back through the scenario runner's unescaping.
std::string quotedForDisplay(std::string_view text);

}  // namespace wl::sim
