#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/xdg/DesktopEntries.h"

struct _GAppInfoMonitor;

namespace wl::desktop::xdg {

// The session's installed applications, read again only after they changed, so that a menu build
// and the naming of each newly seen application do not parse every desktop entry: GIO's
// application monitor says when (delivered through the main thread's GLib main context, which Qt's
// event loop runs), and as a fallback an applications directory that was modified since the last
// read. Main thread only.
class InstalledApplications {
public:
    InstalledApplications();
    ~InstalledApplications();
    InstalledApplications(const InstalledApplications&) = delete;
    InstalledApplications& operator=(const InstalledApplications&) = delete;

    // The entries as they are now.
    const DesktopEntries& current();

    // The desktop entry's name for a running application, none when no entry matches.
    std::optional<std::string> applicationName(std::string_view wmInstance,
                                               std::string_view wmClass,
                                               std::string_view executable);
    // The icon key (theme name or path) of the entry shown under `name`; none without one.
    std::optional<std::string> iconKeyOf(std::string_view name);

    // Whether any applications directory exists at all.
    bool anyApplicationsDirectory() const;

private:
    static void onChanged(_GAppInfoMonitor* monitor, void* self);
    std::vector<std::filesystem::file_time_type> stamps() const;

    std::vector<std::filesystem::path> dirs_;
    std::vector<std::filesystem::file_time_type> stamps_;
    std::optional<DesktopEntries> entries_;
    _GAppInfoMonitor* monitor_ = nullptr;
    unsigned long changedHandler_ = 0;
};

}  // namespace wl::desktop::xdg
