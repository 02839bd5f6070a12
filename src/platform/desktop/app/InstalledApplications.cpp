/*
 * Answers name and icon lookups from a cached parse of the desktop entries. Both lookups go
 * through current(), which compares the directories' modification times with those of the last
 * load and parses again when they differ.
 */
#include "platform/desktop/app/InstalledApplications.h"

#include <utility>

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::app {

InstalledApplications::InstalledApplications() : InstalledApplications(xdg::applicationDirs()) {}

InstalledApplications::InstalledApplications(std::vector<std::filesystem::path> applicationDirs)
    : dirs_(std::move(applicationDirs)) {}

std::vector<std::filesystem::file_time_type> InstalledApplications::stamps() const {
    std::vector<std::filesystem::file_time_type> result;
    result.reserve(dirs_.size());
    for (const auto& dir : dirs_) {
        std::error_code error;
        const auto stamp = std::filesystem::last_write_time(dir, error);
        // A directory whose time can't be read still gets a stamp, so positions keep matching
        // dirs_, and its later appearance counts as a change.
        result.push_back(error ? std::filesystem::file_time_type::min() : stamp);
    }
    return result;
}

const xdg::DesktopEntries& InstalledApplications::current() {
    // Taken before the load: a directory changed during the parse then differs from the stored
    // stamp, and the next call reads again.
    auto now = stamps();
    if (!entries_ || now != stamps_) {
        entries_ = xdg::DesktopEntries::loadFrom(dirs_);
        stamps_ = std::move(now);
    }
    return *entries_;
}

std::optional<std::string> InstalledApplications::applicationName(std::string_view wmInstance,
                                                                  std::string_view wmClass,
                                                                  std::string_view executable) {
    return current().applicationName(wmInstance, wmClass, executable);
}

std::optional<std::string> InstalledApplications::iconKeyOf(std::string_view name) {
    const xdg::DesktopEntry* entry = current().entryNamed(name);
    if (entry == nullptr || entry->icon.empty()) {
        return std::nullopt;
    }
    return entry->icon;
}

}  // namespace wl::desktop::app
