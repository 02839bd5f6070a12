#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/x11/CloseButtonGeometry.h"

namespace wl::desktop::x11 {

// Where the close button is in each window manager's own notation of its title bar. None when the
// layout has no close button.
std::optional<CloseButtonSide> sideInOpenboxTitleLayout(std::string_view layout);  // "NLIMC"
std::optional<CloseButtonSide> sideInXfwm4ButtonLayout(std::string_view layout);   // "O|SHMC"
std::optional<CloseButtonSide> sideInGnomeButtonLayout(std::string_view layout);   // "menu:close"
std::optional<CloseButtonSide> sideInKWinButtons(std::string_view left, std::string_view right);

// A GSettings key that holds a window manager's settings.
struct GSettingsKey {
    std::string schema;
    std::string key;
    auto operator<=>(const GSettingsKey&) const = default;
};

// Where a window manager's title bar layout is read from: files in the order looked at, or a
// GSettings key; nothing for a window manager whose layout is not read.
struct TitleLayoutSources {
    std::vector<std::filesystem::path> files;
    std::optional<GSettingsKey> gsettings;
};

// What a window manager's own settings say about its title bar buttons.
struct TitleLayout {
    enum class Kind { Unknown, CloseButtonAt, NoCloseButton };
    Kind kind = Kind::Unknown;
    CloseButtonSide side = CloseButtonSide::Right;
};

// Reads the title bar layout from where each window manager keeps it: Openbox's rc.xml (the file
// it announces, else the user's, else the system's), Xfwm4's xfconf channel file, the GSettings
// "button-layout" of Marco, Metacity and Mutter/GNOME, KWin's kwinrc. Looked at afresh at every
// call, so a change applies at the next rebuild; a file is read and parsed again only when it
// changed, else one status call is all it costs.
class TitleLayoutSettings {
public:
    // `openboxConfigFile` answers the rc.xml Openbox announces (_OB_CONFIG_FILE), or "". The user's
    // configuration folder is taken from the environment now.
    explicit TitleLayoutSettings(std::function<std::string()> openboxConfigFile);

    TitleLayout layoutOf(std::string_view windowManagerName);
    // Where `layoutOf` looks for this window manager, as of now (Openbox may announce another
    // file later).
    TitleLayoutSources sourcesOf(std::string_view windowManagerName) const;
    // The settings file the window manager announces it was started with (Openbox's rc.xml); ""
    // when it announces none. The only part of `sourcesOf` that changes while it runs.
    std::string announcedFileOf(std::string_view windowManagerName) const;

private:
    // The layout `parse` finds in the file's content, parsed again only when the file changed
    // (another file, size or modification time); none when it cannot be read.
    std::optional<TitleLayout> layoutIn(const std::filesystem::path& path,
                                        TitleLayout (*parse)(std::string_view content));

    std::function<std::string()> openboxConfigFile_;
    // Where the user's own settings are, worked out once.
    std::filesystem::path openboxUserFile_;
    std::filesystem::path openboxSystemFile_;
    std::filesystem::path xfwm4File_;
    std::filesystem::path kwinFile_;
    // What one status call tells of a file: enough to see that it was replaced or written.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct ParsedFile {
        FileStamp stamp;
        TitleLayout layout;
    };
    std::map<std::filesystem::path, ParsedFile> files_;
};

}  // namespace wl::desktop::x11
