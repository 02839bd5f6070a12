/*
 * Registers the application to start at login through one of two mechanisms, chosen by the system
 * version, and reports the outcome as an output line.
 */
#include "system/Permission.h"

namespace wl::system {

Permission::Permission(platform::Bundle& bundle, platform::LoginItems& loginItems,
                       platform::Output& output)
    : bundle_(bundle), loginItems_(loginItems), output_(output) {}

void Permission::enableLaunchAtStartup() {
    // Version 13.0.0 itself already takes the newer path, which needs no bundle identifier.
    if (bundle_.isOperatingSystemAtLeast(13, 0, 0)) {
        // The result is an error text, so a value here means failure and an empty optional means
        // success.
        if (const std::optional<std::string> error = loginItems_.registerMainApplication()) {
            output_.writeLine("Failed to register app for launch at login: " + *error);
        } else {
            output_.writeLine("Successfully registered for launch at login");
        }
        return;
    }
    // The older mechanism needs the bundle identifier; without one there is nothing to register.
    const std::optional<std::string> identifier = bundle_.bundleIdentifier();
    if (!identifier) {
        return;
    }
    output_.writeLine(loginItems_.setLoginItemEnabled(*identifier, true)
                          ? "Successfully enabled launch at login"
                          : "Failed to enable launch at login");
}

}  // namespace wl::system
