#include "platform/desktop/xdg/DesktopEntries.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace wl::desktop::xdg {

// An entry as GIO's parsing gives it, before its texts move into the block they share.
struct DesktopEntries::Parsed {
    std::string id;
    std::string name;
    std::string icon;
    std::string startupWMClass;
    std::string executable;
};

namespace {

namespace fs = std::filesystem;

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct StrvFree {
    void operator()(gchar** vector) const { g_strfreev(vector); }
};
using GText = std::unique_ptr<gchar, GFree>;

std::string text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

std::string stringKey(GDesktopAppInfo* info, const char* key) {
    return text(GText(g_desktop_app_info_get_string(info, key)).get());
}

std::string basenameOf(const std::string& program) {
    return program.empty() ? std::string() : fs::path(program).filename().string();
}

// The program Exec starts, split the way GIO splits it when it launches the entry (GIO's own idea
// of the executable stops at the first blank, also inside quotes).
std::string executableOf(GDesktopAppInfo* info) {
    const std::string exec = stringKey(info, "Exec");
    gchar** argv = nullptr;
    if (!exec.empty() && g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) {
        std::unique_ptr<gchar*, StrvFree> owned(argv);
        if (argv[0] != nullptr) {
            return basenameOf(argv[0]);
        }
    }
    return {};
}

// "org.gnome.gedit.desktop" → "org.gnome.gedit".
std::string idOf(GAppInfo* info) {
    std::string id = text(g_app_info_get_id(info));
    constexpr std::string_view kSuffix = ".desktop";
    if (id.ends_with(kSuffix)) {
        id.resize(id.size() - kSuffix.size());
    }
    return id;
}

std::optional<DesktopEntries::Parsed> entryOf(GAppInfo* info) {
    auto* desktop = G_IS_DESKTOP_APP_INFO(info) ? G_DESKTOP_APP_INFO(info) : nullptr;
    const char* name = g_app_info_get_name(info);
    if (desktop == nullptr || !g_app_info_should_show(info) || name == nullptr) {
        return std::nullopt;
    }
    DesktopEntries::Parsed entry;
    entry.id = idOf(info);
    entry.name = name;
    entry.icon = stringKey(desktop, "Icon");
    entry.startupWMClass = text(g_desktop_app_info_get_startup_wm_class(desktop));
    entry.executable = executableOf(desktop);
    return entry;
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
    std::vector<Parsed> parsed;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item != nullptr; item = item->next) {
        if (auto entry = entryOf(G_APP_INFO(item->data))) {
            parsed.push_back(std::move(*entry));
        }
    }
    // Freed before the kept entries are made, so that these do not end up scattered among the
    // pieces of GIO's parsing, each pinning a page of memory that is otherwise free.
    g_list_free_full(all, g_object_unref);
    return DesktopEntries(std::move(parsed));
}

DesktopEntries::DesktopEntries(std::vector<Parsed> parsed) {
    // GIO lists in no particular order; naming takes the first match, so fix one.
    std::sort(parsed.begin(), parsed.end(),
              [](const Parsed& a, const Parsed& b) { return a.id < b.id; });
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
    std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
    });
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
    const auto found = std::lower_bound(
        byName_.begin(), byName_.end(), name,
        [this](std::uint32_t at, std::string_view wanted) { return entries_[at].name < wanted; });
    if (found == byName_.end() || entries_[*found].name != name) {
        return nullptr;
    }
    return &entries_[*found];
}

}  // namespace wl::desktop::xdg
