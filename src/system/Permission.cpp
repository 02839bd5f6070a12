#include "system/Permission.h"

namespace wl::system {

void Permission::enableLaunchAtStartup() {
    platform::Output& output = platform_.output();
    platform::LoginItems& loginItems = platform_.loginItems();
    if (platform_.bundle().isOperatingSystemAtLeast(13, 0, 0)) {
        if (const std::optional<std::string> error = loginItems.registerMainApplication()) {
            output.writeLine("Failed to register app for launch at login: " + *error);
        } else {
            output.writeLine("Successfully registered for launch at login");
        }
        return;
    }
    // The older mechanism needs the bundle identifier; without one there is nothing to register.
    const std::optional<std::string> identifier = platform_.bundle().bundleIdentifier();
    if (!identifier) {
        return;
    }
    output.writeLine(loginItems.setLoginItemEnabled(*identifier, true)
                         ? "Successfully enabled launch at login"
                         : "Failed to enable launch at login");
}

}  // namespace wl::system
