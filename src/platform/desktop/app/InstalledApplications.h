#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/xdg/DesktopEntries.h"

namespace wl::desktop::app {

// The session's desktop entries, read again only when one of the applications directories
// changed (an entry was installed, removed or replaced), so naming each newly seen application
// costs a few stat calls rather than a full parse.
class InstalledApplications {
public:
    // The directories the environment names.
    InstalledApplications();
    explicit InstalledApplications(std::vector<std::filesystem::path> applicationDirs);

    // The desktop entry's name for a running application, none when no entry matches.
    std::optional<std::string> applicationName(std::string_view wmInstance,
                                               std::string_view wmClass,
                                               std::string_view executable);
    // The icon key (theme name or path) of the entry shown under `name`; none without one.
    std::optional<std::string> iconKeyOf(std::string_view name);

private:
    const xdg::DesktopEntries& current();
    std::vector<std::filesystem::file_time_type> stamps() const;

    std::vector<std::filesystem::path> dirs_;
    std::vector<std::filesystem::file_time_type> stamps_;
    std::optional<xdg::DesktopEntries> entries_;
};

}  // namespace wl::desktop::app
