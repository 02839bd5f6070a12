/*
 * Works out on which side of the title bar a window manager puts its close button, from that
 * window manager's own settings. sourcesOf maps the name to files or a GSettings key, layoutOf
 * reads them, a parser for each format extracts the layout string, and the sideIn functions turn
 * that string into a side. Parsed files are cached by path and file stamp, while GSettings values
 * are read at every call.
 */
#include "platform/desktop/x11/TitleLayoutSettings.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace wl::desktop::x11 {

namespace {

// Where `close` stands against the divider that marks the title (or the middle).
std::optional<CloseButtonSide> sideAround(std::string_view layout, std::string_view close,
                                          std::string_view divider) {
    // In "NLIMC" with divider "L", C is at 4 and L at 1, so the answer is Right; in "CNLIM" C is
    // at 0 and L at 2, so it is Left. Without a divider the answer is Right.
    const auto closeAt = layout.find(close);
    if (closeAt == std::string_view::npos) {
        return std::nullopt;
    }
    const auto dividerAt = layout.find(divider);
    return dividerAt != std::string_view::npos && closeAt < dividerAt ? CloseButtonSide::Left
                                                                      : CloseButtonSide::Right;
}

// A layout that names no close button is an answer of its own, marked by the kind; the side given
// with it carries no meaning.
TitleLayout layoutFrom(std::optional<CloseButtonSide> side) {
    return side ? TitleLayout{TitleLayout::Kind::CloseButtonAt, *side}
                : TitleLayout{TitleLayout::Kind::NoCloseButton, CloseButtonSide::Right};
}

std::filesystem::path configHome() {
    // An empty or relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require,
    // and HOME is used instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return config;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/") / ".config";
}

// The text between <tag> and </tag>, trimmed; none when absent.
std::optional<std::string> elementText(std::string_view xml, std::string_view tag) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const auto start = xml.find(open);
    // A missing opening tag carries npos over into `end`, so the one test below covers both tags.
    const auto end = start == std::string_view::npos ? start : xml.find(close, start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view text = xml.substr(start + open.size(), end - start - open.size());
    // The cast matters: isspace has undefined behaviour for a negative char, which bytes of UTF-8
    // text can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// xfconf's channel file: <property name="button_layout" type="string" value="O|SHMC"/>.
std::optional<std::string> xfconfValue(std::string_view xml, std::string_view name) {
    // The quotes are part of the search, so only the whole name matches, not a longer name that
    // contains it.
    const auto at = xml.find("name=\"" + std::string(name) + "\"");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The search for the value stops at the end of this tag; otherwise a property without a value
    // would take that of a later one.
    const auto end = xml.find('>', at);
    const auto value =
        xml.substr(at, end == std::string_view::npos ? end : end - at).find("value=\"");
    if (value == std::string_view::npos) {
        return std::nullopt;
    }
    // `value` counts from `at`, and 7 is the length of value=" including the quote, so `first` is
    // the first character of the value itself.
    const auto first = at + value + 7;
    const auto last = xml.find('"', first);
    return last == std::string_view::npos
               ? std::nullopt
               : std::optional(std::string(xml.substr(first, last - first)));
}

// A key of one group of an INI-style file (kwinrc).
std::optional<std::string> iniValue(std::string_view ini, std::string_view group,
                                    std::string_view key) {
    // Lines before the first group header are skipped, and the first matching key wins. Header and
    // key must match exactly, without spaces around the equals sign.
    std::istringstream lines{std::string(ini)};
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[')) {
            inGroup = line == "[" + std::string(group) + "]";
        } else if (inGroup && line.starts_with(std::string(key) + "=")) {
            // "ButtonsOnLeft=XM" gives "XM". A key with nothing after the equals sign gives "",
            // which is a value, so the caller's default does not replace it.
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::string> gsettingsString(const char* schemaId, const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return std::nullopt;
    }
    // Asking GSettings for a schema that is not installed would abort the process.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (schema == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* text = g_settings_get_string(settings, key);
        // Copies the text, so it can be freed on the next line.
        value = text;
        g_free(text);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return value;
}

// Without a titleLayout element the default "NLIMC" applies, which puts the button on the right.
// An element that is present but empty means no close button.
TitleLayout openboxLayoutIn(std::string_view rcXml) {
    return layoutFrom(
        sideInOpenboxTitleLayout(elementText(rcXml, "titleLayout").value_or("NLIMC")));
}

// The default "O|SHMC" has C at 5 and the divider at 1, so it gives Right; empty content takes
// this path too.
TitleLayout xfwm4LayoutIn(std::string_view channelXml) {
    return layoutFrom(
        sideInXfwm4ButtonLayout(xfconfValue(channelXml, "button_layout").value_or("O|SHMC")));
}

// Each side falls back to its default separately. With only ButtonsOnLeft=XMS set, the right side
// still reads "HIAX" and both hold an X; sideInKWinButtons looks left first and answers Left.
TitleLayout kwinLayoutIn(std::string_view kwinrc) {
    return layoutFrom(sideInKWinButtons(
        iniValue(kwinrc, "org.kde.kdecoration2", "ButtonsOnLeft").value_or("MS"),
        iniValue(kwinrc, "org.kde.kdecoration2", "ButtonsOnRight").value_or("HIAX")));
}

}  // namespace

std::optional<CloseButtonSide> sideInOpenboxTitleLayout(std::string_view layout) {
    return sideAround(layout, "C", "L");
}

std::optional<CloseButtonSide> sideInXfwm4ButtonLayout(std::string_view layout) {
    return sideAround(layout, "C", "|");
}

std::optional<CloseButtonSide> sideInGnomeButtonLayout(std::string_view layout) {
    // "appmenu:minimize,maximize,close": names, so find "close" as a whole name.
    const auto colon = layout.find(':');
    const auto hasClose = [](std::string_view names) {
        // For "minimize,maximize,close" each pass compares the name before the first comma and
        // then drops it, so the third pass matches. A name such as "closeall" does not match.
        while (!names.empty()) {
            const auto comma = names.find(',');
            if (names.substr(0, comma) == "close") {
                return true;
            }
            names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
        }
        return false;
    };
    // Mutter, Metacity and Marco put what comes before the colon on the left, so a layout
    // without a colon is all left.
    if (hasClose(layout.substr(0, colon))) {
        return CloseButtonSide::Left;
    }
    // Reached only when the left part has no "close", so a layout naming it on both sides counts
    // as Left.
    if (colon != std::string_view::npos && hasClose(layout.substr(colon + 1))) {
        return CloseButtonSide::Right;
    }
    return std::nullopt;
}

std::optional<CloseButtonSide> sideInKWinButtons(std::string_view left, std::string_view right) {
    if (left.find('X') != std::string_view::npos) {
        return CloseButtonSide::Left;
    }
    if (right.find('X') != std::string_view::npos) {
        return CloseButtonSide::Right;
    }
    return std::nullopt;
}

// The paths are fixed here from the environment, so a later change of XDG_CONFIG_HOME or HOME has
// no effect on this object.
TitleLayoutSettings::TitleLayoutSettings(std::function<std::string()> openboxConfigFile)
    : openboxConfigFile_(std::move(openboxConfigFile)),
      openboxUserFile_(configHome() / "openbox/rc.xml"),
      openboxSystemFile_("/etc/xdg/openbox/rc.xml"),
      xfwm4File_(configHome() / "xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"),
      kwinFile_(configHome() / "kwinrc") {}

std::string TitleLayoutSettings::announcedFileOf(std::string_view windowManagerName) const {
    return windowManagerName == "Openbox" && openboxConfigFile_ ? openboxConfigFile_()
                                                                : std::string();
}

TitleLayoutSources TitleLayoutSettings::sourcesOf(std::string_view windowManagerName) const {
    if (windowManagerName == "Openbox") {
        TitleLayoutSources sources;
        // The order is the order of preference, because layoutOf stops at the first readable file:
        // the announced one, then the user's, then the system's.
        if (std::string announced = announcedFileOf(windowManagerName); !announced.empty()) {
            sources.files.emplace_back(std::move(announced));
        }
        sources.files.push_back(openboxUserFile_);
        sources.files.push_back(openboxSystemFile_);
        return sources;
    }
    if (windowManagerName == "Xfwm4") {
        return {{xfwm4File_}, std::nullopt};
    }
    if (windowManagerName == "KWin") {
        return {{kwinFile_}, std::nullopt};
    }
    if (windowManagerName == "Metacity (Marco)") {
        return {{}, GSettingsKey{"org.mate.Marco.general", "button-layout"}};
    }
    if (windowManagerName == "Metacity" || windowManagerName == "Mutter" ||
        windowManagerName == "GNOME Shell") {
        return {{}, GSettingsKey{"org.gnome.desktop.wm.preferences", "button-layout"}};
    }
    // An unknown window manager has no sources, and layoutOf then returns a default TitleLayout.
    return {};
}

TitleLayout TitleLayoutSettings::layoutOf(std::string_view windowManagerName) {
    const TitleLayoutSources sources = sourcesOf(windowManagerName);
    if (sources.gsettings) {
        const auto layout =
            gsettingsString(sources.gsettings->schema.c_str(), sources.gsettings->key.c_str());
        // A key that could not be read gives the default TitleLayout, while one that was read but
        // names no close button gives NoCloseButton.
        return layout ? layoutFrom(sideInGnomeButtonLayout(*layout)) : TitleLayout{};
    }
    if (windowManagerName == "Openbox") {
        // The first file that can be read holds the layout.
        for (const std::filesystem::path& file : sources.files) {
            // A readable file without a titleLayout element also ends the search, with the
            // built-in default; later files are not consulted for it.
            if (const auto layout = layoutIn(file, openboxLayoutIn)) {
                return *layout;
            }
        }
        return {};
    }
    if (windowManagerName == "Xfwm4") {
        // With no readable file, parsing empty content yields the built-in layout, so the defaults
        // stand only in the parsers.
        return layoutIn(xfwm4File_, xfwm4LayoutIn).value_or(xfwm4LayoutIn(""));
    }
    if (windowManagerName == "KWin") {
        return layoutIn(kwinFile_, kwinLayoutIn).value_or(kwinLayoutIn(""));
    }
    return {};
}

// Returns the parsed layout of a file, parsing again only when its stamp has changed. The cache is
// keyed by path alone, so a given path must always be read with the same parser.
std::optional<TitleLayout> TitleLayoutSettings::layoutIn(
    const std::filesystem::path& path, TitleLayout (*parse)(std::string_view content)) {
    struct stat status {};
    // stat follows symbolic links, so the stamp is that of the target. A path that is gone or not
    // a regular file also loses its cached entry.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        files_.erase(path);
        return std::nullopt;
    }
    // A file replaced by rename usually shows as a new inode, one edited in place as a new size or
    // modification time. The time is in nanoseconds: 2 s and 5 ns become 2000000005.
    const FileStamp stamp{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
    if (const auto it = files_.find(path); it != files_.end() && it->second.stamp == stamp) {
        return it->second.layout;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        files_.erase(path);
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    const TitleLayout layout = parse(content.str());
    // The stamp was taken before the content was read, so if the file changes in between, the
    // stored stamp is the older one and the next call sees a difference and parses again.
    files_[path] = ParsedFile{stamp, layout};
    return layout;
}

}  // namespace wl::desktop::x11
