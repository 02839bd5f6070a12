#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wl::desktop::qt {

// Where the help page may be, best first: the page in the user's language (help.<code>.html) when
// there is one, then the English page (help.html), both in the program's data directory.
std::vector<std::filesystem::path> helpPageCandidates();

// The file:// URL of the first candidate that exists; of the last one when none does, so the link
// still says where the page belongs.
std::string helpPageURL(const std::vector<std::filesystem::path>& candidates);
std::string helpPageURL();

}  // namespace wl::desktop::qt
