#include "platform/desktop/xdg/InstalledApplications.h"

#include <gio/gio.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

InstalledApplications::InstalledApplications()
    : dirs_(applicationDirs()), monitor_(g_app_info_monitor_get()) {
    changedHandler_ = g_signal_connect(monitor_, "changed", G_CALLBACK(onChanged), this);
}

InstalledApplications::~InstalledApplications() {
    g_signal_handler_disconnect(monitor_, changedHandler_);
    g_object_unref(monitor_);
}

void InstalledApplications::onChanged(GAppInfoMonitor*, void* self) {
    static_cast<InstalledApplications*>(self)->entries_.reset();
}

std::vector<std::filesystem::file_time_type> InstalledApplications::stamps() const {
    std::vector<std::filesystem::file_time_type> result;
    result.reserve(dirs_.size());
    for (const auto& dir : dirs_) {
        std::error_code error;
        const auto stamp = std::filesystem::last_write_time(dir, error);
        result.push_back(error ? std::filesystem::file_time_type::min() : stamp);
    }
    return result;
}

const DesktopEntries& InstalledApplications::current() {
    auto now = stamps();
    if (!entries_ || now != stamps_) {
        entries_ = DesktopEntries::loadFromEnvironment();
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
    const DesktopEntry* entry = current().entryNamed(name);
    if (entry == nullptr || entry->icon.empty()) {
        return std::nullopt;
    }
    return entry->icon;
}

bool InstalledApplications::anyApplicationsDirectory() const {
    return std::any_of(dirs_.begin(), dirs_.end(), [](const auto& dir) {
        std::error_code error;
        return std::filesystem::is_directory(dir, error);
    });
}

}  // namespace wl::desktop::xdg
