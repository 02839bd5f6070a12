#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace wl::desktop::xdg {

// The desktop entry files of one applications directory by desktop-file id: every name ending in
// ".desktop", in the directory and in the folders below it, a file in a folder named after the
// folders on its way ("kde/konsole.desktop" is "kde-konsole.desktop"). `onFolder`, when given, is
// told each folder before it is listed. A directory that cannot be read lists nothing.
std::map<std::string, std::filesystem::path> desktopEntryFiles(
    const std::filesystem::path& dir,
    const std::function<void(const std::filesystem::path&)>& onFolder = {});

}  // namespace wl::desktop::xdg
