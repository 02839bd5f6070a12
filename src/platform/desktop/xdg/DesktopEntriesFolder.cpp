/*
 * Presents the installed applications as a folder listing and reports when that listing has gone
 * stale. Each listing keeps the snapshot it was made from, and the observer compares later reads
 * against it.
 */
#include "platform/desktop/xdg/DesktopEntriesFolder.h"

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

DesktopEntriesFolder::DesktopEntriesFolder(InstalledApplications& installed)
    : installed_(installed) {}

std::string DesktopEntriesFolder::applicationsFolderPath() {
    std::string path = (dataHome() / "applications").lexically_normal().string();
    // The size test keeps a lone "/" from being stripped to nothing.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::optional<std::vector<std::string>> DesktopEntriesFolder::contentsOfApplicationsFolder() {
    if (!installed_.anyApplicationsDirectory()) {
        return std::nullopt;
    }
    // Asked for before the snapshot is taken; the snapshot is then held in listed_, which also
    // keeps the entries' texts alive during the loop.
    installed_.readAgainIfModified();
    listed_ = installed_.current();
    std::vector<std::string> contents;
    contents.reserve(listed_->entries().size());
    for (const DesktopEntry& entry : listed_->entries()) {
        contents.push_back(std::string(entry.name) + ".app");
    }
    return contents;
}

platform::Subscription DesktopEntriesFolder::observeChanges(std::function<void()> onChange) {
    // The callback uses this object, so the subscription must not outlive it. Before the first
    // listing there is nothing to compare with, and each read is reported.
    return installed_.observeReads([this, onChange = std::move(onChange)] {
        const auto now = installed_.current();
        // A read that finds what was listed (GIO reports changes to files no entry comes from)
        // changes nothing.
        if (listed_ == nullptr || *listed_ != *now) {
            onChange();
        }
    });
}

}  // namespace wl::desktop::xdg
