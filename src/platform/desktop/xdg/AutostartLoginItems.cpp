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

bool isUsableFileName(std::string_view id) {
    return !id.empty() && id.front() != '.' && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// The entry's text; GKeyFile applies the key-file escaping of string values on top of the Exec
// quoting, which is what makes a backslash in the path come out as four.
std::string entryText(const std::string& quotedExecutable, bool enabled) {
    std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    g_key_file_set_string(file.get(), kGroup, "Type", "Application");
    g_key_file_set_string(file.get(), kGroup, "Name", "Wickerlane");
    g_key_file_set_string(file.get(), kGroup, "Exec", quotedExecutable.c_str());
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
    std::error_code error;
    // A session starts whatever the entry names long after this process is gone, so it must name
    // the file itself, not /proc/self/exe or a symbolic link that may change.
    const std::filesystem::path executable = std::filesystem::canonical(executable_, error);
    if (error) {
        return "Could not write " + entry.string() + ": could not resolve " + executable_.string() +
               " (" + error.message() + ")";
    }
    return writeFileAtomically(
        entry, entryText(quoteExecArgument(executable.string()), autostart == Autostart::Enabled));
}

}  // namespace wl::desktop::xdg
