#include "platform/desktop/xdg/AutostartLoginItems.h"

#include <glib.h>

#include <memory>
#include <system_error>

#include "platform/desktop/xdg/AtomicFile.h"
#include "platform/desktop/xdg/DesktopExec.h"
#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {
namespace {

constexpr const char* kGroup = "Desktop Entry";

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// The keys with which a session's settings switch an autostart entry off, and the value that
// does.
struct SwitchOff {
    const char* key;
    bool offWhen;
};
constexpr SwitchOff kSwitchOffs[] = {
    {"Hidden", true},  // the XDG autostart way, written by Xfce, KDE and LXQt
    {"X-GNOME-Autostart-enabled", false},
    {"X-MATE-Autostart-enabled", false},
    {"X-KDE-Autostart-enabled", false},
    {"X-XFCE-Autostart-enabled", false},
};

// How the entry at `path` was switched off ("Hidden=true"); none when it was not, or when there
// is no readable entry.
std::optional<std::string> switchedOffBy(const std::filesystem::path& path) {
    std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    for (const SwitchOff& off : kSwitchOffs) {
        GError* error = nullptr;
        const bool value = g_key_file_get_boolean(file.get(), kGroup, off.key, &error) != FALSE;
        if (error != nullptr) {
            g_error_free(error);
            continue;
        }
        if (value == off.offWhen) {
            return std::string(off.key) + "=" + (off.offWhen ? "true" : "false");
        }
    }
    return std::nullopt;
}

bool isUsableFileName(std::string_view id) {
    return !id.empty() && id.front() != '.' && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// The entry's text; GKeyFile applies the key-file escaping of string values on top of the Exec
// quoting, which is what makes a backslash in the path come out as four.
std::string entryText(const std::filesystem::path& executable, bool enabled) {
    std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    g_key_file_set_string(file.get(), kGroup, "Type", "Application");
    g_key_file_set_string(file.get(), kGroup, "Name", "Wickerlane");
    g_key_file_set_string(file.get(), kGroup, "Exec",
                          quoteExecArgument(executable.string()).c_str());
    // After an uninstall the session skips the entry instead of failing to start a missing program.
    g_key_file_set_string(file.get(), kGroup, "TryExec", executable.c_str());
    g_key_file_set_boolean(file.get(), kGroup, "Terminal", FALSE);
    g_key_file_set_boolean(file.get(), kGroup, "X-GNOME-Autostart-enabled", enabled);
    if (!enabled) {
        // Hidden=true is how XDG autostart itself switches an entry off.
        g_key_file_set_boolean(file.get(), kGroup, "Hidden", TRUE);
    }
    std::unique_ptr<gchar, GFree> data(g_key_file_to_data(file.get(), nullptr, nullptr));
    return data ? std::string(data.get()) : std::string();
}

}  // namespace

AutostartLoginItems::AutostartLoginItems(std::filesystem::path autostartDir,
                                         std::filesystem::path executable)
    : autostartDir_(std::move(autostartDir)), executable_(std::move(executable)) {}

std::filesystem::path AutostartLoginItems::defaultAutostartDir() {
    return configHome() / "autostart";
}

std::filesystem::path AutostartLoginItems::currentExecutable() {
    return "/proc/self/exe";
}

std::optional<std::string> AutostartLoginItems::registerMainApplication() {
    return writeEntry(kApplicationId, Autostart::Enabled);
}

bool AutostartLoginItems::setLoginItemEnabled(const std::string& bundleIdentifier, bool enabled) {
    if (!isUsableFileName(bundleIdentifier)) {
        return false;
    }
    return !writeEntry(bundleIdentifier, enabled ? Autostart::Enabled : Autostart::Disabled);
}

std::optional<std::string> AutostartLoginItems::writeEntry(std::string_view applicationId,
                                                           Autostart autostart) {
    const std::filesystem::path entry = autostartDir_ / (std::string(applicationId) + ".desktop");
    // The user's choice in the session's settings outlives every start.
    if (autostart == Autostart::Enabled) {
        if (const auto off = switchedOffBy(entry)) {
            return "Launch at login is switched off in " + entry.string() + " (" + *off +
                   "); Wickerlane leaves it off";
        }
    }
    std::error_code error;
    // A session starts whatever the entry names long after this process is gone, so it must name
    // the file itself, not /proc/self/exe or a symbolic link that may change.
    const std::filesystem::path executable = std::filesystem::canonical(executable_, error);
    if (error) {
        return "Could not write " + entry.string() + ": could not resolve " + executable_.string() +
               " (" + error.message() + ")";
    }
    return writeFileAtomically(entry, entryText(executable, autostart == Autostart::Enabled));
}

}  // namespace wl::desktop::xdg
