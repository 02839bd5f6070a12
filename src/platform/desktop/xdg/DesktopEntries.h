#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl::desktop::xdg {

// One visible application entry (Type=Application, neither NoDisplay nor Hidden).
struct DesktopEntry {
    std::string id;              // desktop-file id, e.g. "org.gnome.gedit" (no ".desktop")
    std::string name;            // localized Name for the current locale
    std::string icon;            // Icon key: a theme icon name or an absolute path; may be empty
    std::string startupWMClass;  // may be empty
    std::string executable;      // basename of the program Exec/TryExec starts; may be empty
    std::filesystem::path file;  // where it was read from
};

// The installed applications of this session: the visible desktop entries of
// $XDG_DATA_HOME/applications then $XDG_DATA_DIRS/*/applications, the first file with a given
// desktop-file id winning (also when that first file is hidden, which hides the id). Files that
// cannot be parsed are skipped.
class DesktopEntries {
public:
    // Reads the directories named by the environment now.
    static DesktopEntries loadFromEnvironment();
    // Reads the given `applications` directories, in order of precedence.
    static DesktopEntries loadFrom(const std::vector<std::filesystem::path>& applicationDirs);

    // Visible entries, in directory order then file name order.
    const std::vector<DesktopEntry>& entries() const { return entries_; }

    // The name a running application is shown under, from its window's WM_CLASS (instance and
    // class) and its executable's basename: the entry whose StartupWMClass equals the class (or
    // the instance), else whose id equals the class or instance (case-insensitively, also the last
    // dot-separated component of the id), else whose executable equals the executable. None when
    // no entry matches.
    std::optional<std::string> applicationName(std::string_view wmInstance, std::string_view wmClass,
                                               std::string_view executable) const;

    // The first entry shown under `name`, for icon lookup. None when there is none.
    const DesktopEntry* entryNamed(std::string_view name) const;

private:
    std::vector<DesktopEntry> entries_;
};

}  // namespace wl::desktop::xdg
