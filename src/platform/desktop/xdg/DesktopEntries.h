#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl::desktop::xdg {

// One installed application that should show on this desktop. Its texts are held by the
// DesktopEntries it comes from, and valid as long as those are.
struct DesktopEntry {
    std::string_view id;    // desktop-file id, e.g. "org.gnome.gedit" (no ".desktop")
    std::string_view name;  // localized Name for the current locale
    std::string_view icon;  // Icon key: a theme icon name or an absolute path; may be empty
    std::string_view startupWMClass;  // may be empty
    std::string_view executable;      // basename of the program Exec starts; may be empty

    bool operator==(const DesktopEntry&) const = default;
};

// The installed applications of this session as the desktop's own launchers list them: the desktop
// entries of $XDG_DATA_HOME/applications, then $XDG_DATA_DIRS/*/applications (and the folders below
// them, "kde/konsole.desktop" being "kde-konsole"), the first file with a given desktop-file id
// winning, also when it is hidden or broken, which is how a user's copy hides a system entry. Left
// out are entries that are not applications (Type), are hidden (Hidden, NoDisplay), whose TryExec
// or Exec program is not found, that should not show on the current desktops (OnlyShowIn,
// NotShowIn against $XDG_CURRENT_DESKTOP), and those without a name. Each file is parsed with
// GLib's key-file parser, as GIO's desktop-app-info does, one file at a time, so that no more than
// one file's parse is ever held.
//
// Kept for the whole run, so held compactly: all texts in one block, made once the parsing has
// freed what it used, and the names' index as positions sorted by name.
class DesktopEntries {
public:
    DesktopEntries() = default;
    // Not copied: the entries point into their own texts.
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;
    DesktopEntries(DesktopEntries&&) = default;
    DesktopEntries& operator=(DesktopEntries&&) = default;

    // Reads the entries of the environment's applications directories now, for its desktops.
    static DesktopEntries loadFromEnvironment();
    // Reads the entries of `dirs` (in order of precedence) for a session on `desktops`.
    static DesktopEntries load(const std::vector<std::filesystem::path>& dirs,
                               const std::vector<std::string>& desktops);
    // The desktops the session names in $XDG_CURRENT_DESKTOP, in its order.
    static std::vector<std::string> currentDesktops();

    // The entries, in id order.
    const std::vector<DesktopEntry>& entries() const { return entries_; }

    // The name a running application is shown under, from its window's WM_CLASS (instance and
    // class) and its executable's basename: the entry whose StartupWMClass equals the class (or
    // the instance), else whose id equals the class or instance (case-insensitively, also the last
    // dot-separated component of the id), else whose executable equals the executable. None when
    // no entry matches.
    std::optional<std::string> applicationName(std::string_view wmInstance,
                                               std::string_view wmClass,
                                               std::string_view executable) const;

    // The first entry shown under `name`, for icon lookup. None when there is none.
    const DesktopEntry* entryNamed(std::string_view name) const;

    bool operator==(const DesktopEntries& other) const { return entries_ == other.entries_; }

    // An entry as it is read, before its texts move into the block the entries share.
    struct Parsed;

private:
    explicit DesktopEntries(std::vector<Parsed> parsed);

    std::vector<char> texts_;  // never resized once the entries point into it
    std::vector<DesktopEntry> entries_;
    // Positions in entries_ by name, the first entry (in id order) first among equal names: a menu
    // build asks for every entry's icon by name.
    std::vector<std::uint32_t> byName_;
};

}  // namespace wl::desktop::xdg
