#include "platform/desktop/xdg/DesktopEntries.h"

#include <glib.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;
constexpr const char* kGroup = "Desktop Entry";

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

struct Candidate {
    std::string id;
    fs::path file;
};

// The desktop-file ids of one applications directory, with the files they come from, in id
// order. A file in a subdirectory gets the id of its relative path with '/' turned into '-'.
std::vector<Candidate> candidatesIn(const fs::path& dir) {
    std::vector<Candidate> candidates;
    std::error_code error;
    fs::recursive_directory_iterator walk(dir, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& file = walk->path();
        std::error_code typeError;
        if (file.extension() != ".desktop" || !walk->is_regular_file(typeError)) {
            continue;
        }
        std::string id = file.lexically_relative(dir).replace_extension().generic_string();
        std::replace(id.begin(), id.end(), '/', '-');
        candidates.push_back({std::move(id), file});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.id < b.id; });
    return candidates;
}

std::string stringKey(GKeyFile* file, const char* key) {
    GText value(g_key_file_get_string(file, kGroup, key, nullptr));
    return value ? std::string(value.get()) : std::string();
}

// True only for a present key that reads as true; absent or malformed counts as false.
bool booleanKey(GKeyFile* file, const char* key) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return value != FALSE;
}

std::string basenameOf(const std::string& program) {
    return program.empty() ? std::string() : fs::path(program).filename().string();
}

// The program Exec starts, split as a launcher splits it; TryExec when Exec has none.
std::string executableOf(GKeyFile* file) {
    const std::string exec = stringKey(file, "Exec");
    gchar** argv = nullptr;
    if (!exec.empty() && g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) {
        std::unique_ptr<gchar*, StrvFree> owned(argv);
        if (argv[0] != nullptr) {
            return basenameOf(argv[0]);
        }
    }
    return basenameOf(stringKey(file, "TryExec"));
}

enum class Parsed { Visible, Invisible, Unreadable };

// Reads one file; fills `entry` when it is a visible application.
Parsed parseEntry(const fs::path& path, DesktopEntry& entry) {
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(file.get(), kGroup)) {
        return Parsed::Unreadable;
    }
    GText name(g_key_file_get_locale_string(file.get(), kGroup, "Name", nullptr, nullptr));
    if (!name) {
        return Parsed::Unreadable;
    }
    if (stringKey(file.get(), "Type") != "Application" || booleanKey(file.get(), "NoDisplay") ||
        booleanKey(file.get(), "Hidden")) {
        return Parsed::Invisible;
    }
    entry.name = name.get();
    entry.icon = stringKey(file.get(), "Icon");
    entry.startupWMClass = stringKey(file.get(), "StartupWMClass");
    entry.executable = executableOf(file.get());
    entry.file = path;
    return Parsed::Visible;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

// "org.gnome.gedit" answers to "org.gnome.gedit" and to "gedit", in any letter case.
bool idMatches(std::string_view id, std::string_view wmName) {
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
    return loadFrom(applicationDirs());
}

DesktopEntries DesktopEntries::loadFrom(const std::vector<fs::path>& applicationDirs) {
    DesktopEntries loaded;
    std::set<std::string, std::less<>> claimedIds;
    for (const fs::path& dir : applicationDirs) {
        for (Candidate& candidate : candidatesIn(dir)) {
            if (claimedIds.count(candidate.id) != 0) {
                continue;
            }
            DesktopEntry entry;
            const Parsed parsed = parseEntry(candidate.file, entry);
            // A broken file is as if absent; a readable one, even hidden, owns its id from here
            // on, which is how a user's copy hides a system entry.
            if (parsed == Parsed::Unreadable) {
                continue;
            }
            claimedIds.insert(candidate.id);
            if (parsed == Parsed::Visible) {
                entry.id = std::move(candidate.id);
                loaded.entries_.push_back(std::move(entry));
            }
        }
    }
    return loaded;
}

std::optional<std::string> DesktopEntries::applicationName(std::string_view wmInstance,
                                                           std::string_view wmClass,
                                                           std::string_view executable) const {
    auto named = [](const DesktopEntry& entry) { return std::optional<std::string>(entry.name); };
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
    for (const DesktopEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace wl::desktop::xdg
