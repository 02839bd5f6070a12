#include "platform/desktop/xdg/DesktopEntriesFolder.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

DesktopEntriesFolder::DesktopEntriesFolder(std::vector<std::filesystem::path> applicationDirs)
    : applicationDirs_(std::move(applicationDirs)) {}

DesktopEntriesFolder DesktopEntriesFolder::fromEnvironment() {
    return DesktopEntriesFolder(applicationDirs());
}

std::string DesktopEntriesFolder::applicationsFolderPath() {
    if (applicationDirs_.empty()) {
        return {};
    }
    std::string path = applicationDirs_.front().lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::optional<std::vector<std::string>> DesktopEntriesFolder::contentsOfApplicationsFolder() {
    const bool anyExists =
        std::any_of(applicationDirs_.begin(), applicationDirs_.end(), [](const auto& dir) {
            std::error_code error;
            return std::filesystem::is_directory(dir, error);
        });
    if (!anyExists) {
        return std::nullopt;
    }
    const DesktopEntries loaded = DesktopEntries::loadFrom(applicationDirs_);
    std::vector<std::string> contents;
    for (const DesktopEntry& entry : loaded.entries()) {
        contents.push_back(entry.name + ".app");
    }
    return contents;
}

}  // namespace wl::desktop::xdg
