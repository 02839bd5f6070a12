#include "platform/desktop/xdg/DesktopEntriesFolder.h"

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

DesktopEntriesFolder::DesktopEntriesFolder(InstalledApplications& installed)
    : installed_(installed) {}

std::string DesktopEntriesFolder::applicationsFolderPath() {
    std::string path = (dataHome() / "applications").lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::optional<std::vector<std::string>> DesktopEntriesFolder::contentsOfApplicationsFolder() {
    if (!installed_.anyApplicationsDirectory()) {
        return std::nullopt;
    }
    std::vector<std::string> contents;
    for (const DesktopEntry& entry : installed_.current().entries()) {
        contents.push_back(entry.name + ".app");
    }
    return contents;
}

}  // namespace wl::desktop::xdg
