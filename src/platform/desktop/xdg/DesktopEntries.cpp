/*
 * Reads desktop entry files into a compact table and answers lookups by window identity and by
 * name. Loading walks the directories in order of precedence, passes each file that no earlier
 * directory shadows through the filters of entryOf, and hands the survivors to the private
 * constructor. That sorts them by id, packs their texts into one shared block and builds the name
 * index. Both lookups lean on the id order: where several entries match equally well, the lowest
 * id wins.
 */
#include "platform/desktop/xdg/DesktopEntries.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/desktop/xdg/DesktopEntryFiles.h"
#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

// An entry as it is parsed, before its texts move into the block they share.
struct DesktopEntries::Parsed {
    std::string id;
    std::string name;
    std::string icon;
    std::string startupWMClass;
    std::string executable;
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct StrvFree {
    void operator()(gchar** vector) const { g_strfreev(vector); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;
using GText = std::unique_ptr<gchar, GFree>;
using GStrv = std::unique_ptr<gchar*, StrvFree>;

// A missing key and an empty one come out the same, as an empty string; a caller that must tell
// them apart has to test the pointer, as entryOf does for Name.
std::string text(const GText& value) {
    return value ? std::string(value.get()) : std::string();
}

GText stringKey(GKeyFile* file, const char* key) {
    return GText(g_key_file_get_string(file, kGroup, key, nullptr));
}

// GLib answers FALSE for a missing or malformed value too, so such a key counts as not set.
bool booleanKey(GKeyFile* file, const char* key) {
    return g_key_file_get_boolean(file, kGroup, key, nullptr) != FALSE;
}

// An absolute path is checked as it stands, a bare name is searched for in PATH; either way the
// file must be executable.
bool programFound(const char* program) {
    return GText(g_find_program_in_path(program)) != nullptr;
}

// Whether the entry should show on a session on `desktops`: the first current desktop that either
// list names decides, OnlyShowIn before NotShowIn; else it shows unless OnlyShowIn names others.
bool showsOn(GKeyFile* file, const std::vector<std::string>& desktops) {
    // Null when the key is absent, which the final return relies on.
    const GStrv only(g_key_file_get_string_list(file, kGroup, "OnlyShowIn", nullptr, nullptr));
    const GStrv notIn(g_key_file_get_string_list(file, kGroup, "NotShowIn", nullptr, nullptr));
    const auto names = [](const GStrv& list, const std::string& desktop) {
        for (gchar** item = list.get(); item != nullptr && *item != nullptr; ++item) {
            if (desktop == *item) {
                return true;
            }
        }
        return false;
    };
    // With desktops "ubuntu", "GNOME" and OnlyShowIn=GNOME, the first is in neither list and the
    // second returns true. With NotShowIn=ubuntu added, the first already returns false.
    for (const std::string& desktop : desktops) {
        if (names(only, desktop)) {
            return true;
        }
        if (names(notIn, desktop)) {
            return false;
        }
    }
    return only == nullptr;
}

// The program an Exec line starts, split as a launcher splits it; none when the line cannot be
// split. An empty line starts nothing, which is allowed.
std::optional<std::string> programOf(const std::string& exec) {
    if (exec.empty()) {
        return std::string();
    }
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) {
        return std::nullopt;
    }
    const GStrv owned(argv);
    // A successful parse yields at least one argument, so argv[0] exists; a line of blanks alone
    // fails above instead. Only the first word counts: "env A=1 gedit" gives "env".
    return std::string(argv[0]);
}

// The entry of one desktop file, when it is an application that should show on `desktops`.
std::optional<DesktopEntries::Parsed> entryOf(const fs::path& path, std::string id,
                                              const std::vector<std::string>& desktops) {
    const KeyFile file(g_key_file_new());
    // Besides having the right type, the file must open with the desktop entry group; one that
    // starts with another group is refused even if the right group follows.
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        text(GText(g_key_file_get_start_group(file.get()))) != kGroup ||
        text(stringKey(file.get(), "Type")) != "Application") {
        return std::nullopt;
    }
    const std::string tryExec = text(stringKey(file.get(), "TryExec"));
    if (!tryExec.empty() && !programFound(tryExec.c_str())) {
        return std::nullopt;
    }
    const auto program = programOf(text(stringKey(file.get(), "Exec")));
    // An empty Exec passes here and leaves the entry without an executable to match on.
    if (!program || (!program->empty() && !programFound(program->c_str()))) {
        return std::nullopt;
    }
    if (booleanKey(file.get(), "Hidden") || booleanKey(file.get(), "NoDisplay") ||
        !showsOn(file.get(), desktops)) {
        return std::nullopt;
    }
    // A null locale means the current one; GLib falls back to the untranslated Name when there is
    // no translation.
    const GText name(g_key_file_get_locale_string(file.get(), kGroup, "Name", nullptr, nullptr));
    if (!name) {
        return std::nullopt;
    }
    DesktopEntries::Parsed entry;
    entry.id = std::move(id);
    entry.name = name.get();
    entry.icon = text(stringKey(file.get(), "Icon"));
    entry.startupWMClass = text(stringKey(file.get(), "StartupWMClass"));
    // Only the file name is kept, as lookups compare basenames: "/usr/bin/gedit" becomes "gedit".
    entry.executable = program->empty() ? std::string() : fs::path(*program).filename().string();
    return entry;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal reads as many characters from b as a has. Only
    // ASCII letters are folded, whatever the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

// "org.gnome.gedit" answers to "org.gnome.gedit" and to "gedit", in any letter case.
bool idMatches(std::string_view id, std::string_view wmName) {
    // Without this an empty window name would match an id that ends in a dot, whose last component
    // is empty.
    if (wmName.empty()) {
        return false;
    }
    if (equalsIgnoringCase(id, wmName)) {
        return true;
    }
    const std::size_t dot = id.rfind('.');
    return dot != std::string_view::npos && equalsIgnoringCase(id.substr(dot + 1), wmName);
}

}  // namespace

DesktopEntries DesktopEntries::loadFromEnvironment() {
    return load(applicationDirs(), currentDesktops());
}

DesktopEntries DesktopEntries::load(const std::vector<fs::path>& dirs,
                                    const std::vector<std::string>& desktops) {
    std::vector<Parsed> parsed;
    std::unordered_set<std::string> taken;  // ids of a directory before: theirs, shown or not
    for (const fs::path& dir : dirs) {
        // The keys must end in ".desktop", since that many characters are cut off below to form
        // the id.
        const auto files = desktopEntryFiles(dir);
        for (const auto& [file, path] : files) {
            if (taken.contains(file)) {
                continue;
            }
            // "org.gnome.gedit.desktop" is "org.gnome.gedit".
            std::string id = file.substr(0, file.size() - std::string_view(".desktop").size());
            if (auto entry = entryOf(path, std::move(id), desktops)) {
                parsed.push_back(std::move(*entry));
            }
        }
        // Marked only after the whole directory is read, and from all its files rather than the
        // kept entries, so that a file entryOf turned down still shadows its namesakes in later
        // directories.
        for (const auto& [file, path] : files) {
            taken.insert(file);
        }
    }
    return DesktopEntries(std::move(parsed));
}

std::vector<std::string> DesktopEntries::currentDesktops() {
    return environmentList("XDG_CURRENT_DESKTOP");
}

DesktopEntries::DesktopEntries(std::vector<Parsed> parsed) {
    // Naming takes the first match: the order is the ids'.
    std::sort(parsed.begin(), parsed.end(),
              [](const Parsed& a, const Parsed& b) { return a.id < b.id; });
    // This sum must cover exactly the texts kept below; a field added to one and not the other
    // could make the block grow and leave earlier views dangling.
    std::size_t length = 0;
    for (const Parsed& entry : parsed) {
        length += entry.id.size() + entry.name.size() + entry.icon.size() +
                  entry.startupWMClass.size() + entry.executable.size();
    }
    // Reserved whole, the block never moves: the views taken into it stay valid.
    texts_.reserve(length);
    const auto keep = [this](const std::string& text) {
        const std::size_t at = texts_.size();
        texts_.insert(texts_.end(), text.begin(), text.end());
        return std::string_view(texts_.data() + at, text.size());
    };
    entries_.reserve(parsed.size());
    for (const Parsed& entry : parsed) {
        entries_.push_back({keep(entry.id), keep(entry.name), keep(entry.icon),
                            keep(entry.startupWMClass), keep(entry.executable)});
    }
    byName_.resize(entries_.size());
    for (std::uint32_t i = 0; i < byName_.size(); ++i) {
        byName_[i] = i;
    }
    // Stable, so that positions with equal names stay in ascending order, which is id order;
    // entryNamed then finds the lowest id first.
    std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
    });
}

std::optional<std::string> DesktopEntries::applicationName(std::string_view wmInstance,
                                                           std::string_view wmClass,
                                                           std::string_view executable) const {
    // Copies the name out of the shared block, so the result may outlive this object.
    auto named = [](const DesktopEntry& entry) { return std::optional<std::string>(entry.name); };
    // One full pass per kind of match, so that a weaker match on an early id cannot beat a
    // stronger one on a later id. Entries without a StartupWMClass are skipped, or they would
    // match a window with an empty class or instance.
    for (const DesktopEntry& entry : entries_) {
        if (!entry.startupWMClass.empty() &&
            (entry.startupWMClass == wmClass || entry.startupWMClass == wmInstance)) {
            return named(entry);
        }
    }
    for (const DesktopEntry& entry : entries_) {
        if (idMatches(entry.id, wmClass) || idMatches(entry.id, wmInstance)) {
            return named(entry);
        }
    }
    // Entries with an empty Exec have an empty executable, so an unknown one must not be compared.
    if (!executable.empty()) {
        for (const DesktopEntry& entry : entries_) {
            if (entry.executable == executable) {
                return named(entry);
            }
        }
    }
    return std::nullopt;
}

const DesktopEntry* DesktopEntries::entryNamed(std::string_view name) const {
    // The comparison has to order names just as the sort in the constructor did, or the binary
    // search misses entries.
    const auto found = std::lower_bound(
        byName_.begin(), byName_.end(), name,
        [this](std::uint32_t at, std::string_view wanted) { return entries_[at].name < wanted; });
    // The search stops at the first name not less than the wanted one, which may be a different,
    // greater name.
    if (found == byName_.end() || entries_[*found].name != name) {
        return nullptr;
    }
    return &entries_[*found];
}

}  // namespace wl::desktop::xdg
