#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wl::desktop::qt {

// Answers --help and --version the way Linux programs do; Wickerlane has no other options or
// arguments. Returns the exit status when the program should stop here (0 after help or version,
// 2 after an unknown argument, with an error line and the usage on `err`); none when it should run.
std::optional<int> handleCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

// The usage text printed by --help.
std::string usageText();

}  // namespace wl::desktop::qt
