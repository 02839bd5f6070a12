#pragma once

#include <filesystem>
#include <vector>

namespace wl::desktop::qt {

// Where the program's own read-only files are (help pages, translations): <prefix>/share/wickerlane
// beside <prefix>/bin/wickerlane, whatever prefix the build was configured with, so that one build
// serves a package under /usr as well as a copy installed anywhere else. A program run from its
// build folder reads the copies the build stages in <build>/share/wickerlane.

// The candidates for an executable at `executable`, best first.
std::vector<std::filesystem::path> dataDirectoryCandidates(const std::filesystem::path& executable);

// The first candidate that exists for the running program; the installed location when none does,
// so that what is looked for there still names where it belongs.
std::filesystem::path dataDirectory();

}  // namespace wl::desktop::qt
