#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LoginItems.h"

namespace wl::desktop::xdg {

inline constexpr std::string_view kApplicationId = "dev.wickerlane.Wickerlane";

// Start at login through the XDG autostart directory: a desktop entry
// "<autostart dir>/<application id>.desktop" that starts the executable (and names it in TryExec,
// so that a session skips the entry once the program is gone), written atomically and rewritten
// at every registration so it always names the executable that runs now. An entry the user
// switched off in the session's settings (Hidden=true, or X-GNOME-Autostart-enabled=false and its
// kin) is left as it is, and registering answers why.
class AutostartLoginItems final : public platform::LoginItems {
public:
    // `executable` is resolved to its real path when the entry is written.
    AutostartLoginItems(std::filesystem::path autostartDir, std::filesystem::path executable);

    // $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
    static std::filesystem::path defaultAutostartDir();
    // This process's executable (/proc/self/exe).
    static std::filesystem::path currentExecutable();

    // Writes the entry for kApplicationId. None on success, else a description such as
    // "Could not write /path/dev.wickerlane.Wickerlane.desktop: Permission denied" or "Launch at
    // login is switched off in /path/dev.wickerlane.Wickerlane.desktop (Hidden=true); Wickerlane
    // leaves it off".
    std::optional<std::string> registerMainApplication() override;
    // Writes the entry for `bundleIdentifier`, enabled or disabled. False when it could not be
    // written, when enabling meets an entry the user switched off, or when the identifier is not a
    // usable file name (empty, starting with '.', or holding '/').
    bool setLoginItemEnabled(const std::string& bundleIdentifier, bool enabled) override;

private:
    enum class Autostart { Enabled, Disabled };
    std::optional<std::string> writeEntry(std::string_view applicationId, Autostart autostart);

    std::filesystem::path autostartDir_;
    std::filesystem::path executable_;
};

}  // namespace wl::desktop::xdg
