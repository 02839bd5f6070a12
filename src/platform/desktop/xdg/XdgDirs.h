#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wl::desktop::xdg {

// The XDG base directories as the environment names them now. A variable that is unset, empty or
// relative counts as unset, so the documented default applies.

// $HOME, or the user database's home directory when HOME is unset or relative.
std::filesystem::path homeDirectory();
// $XDG_CONFIG_HOME, default ~/.config.
std::filesystem::path configHome();
// $XDG_DATA_HOME, default ~/.local/share.
std::filesystem::path dataHome();
// The items of a colon-separated environment variable, in order, empty ones in the middle kept;
// none when it is unset or empty.
std::vector<std::string> environmentList(const char* name);

// $XDG_DATA_DIRS (colon-separated, relative entries skipped), default /usr/local/share:/usr/share.
std::vector<std::filesystem::path> dataDirs();
// The applications directories in order of precedence: the user's first, then the system's.
std::vector<std::filesystem::path> applicationDirs();

}  // namespace wl::desktop::xdg
