/*
 * Answers questions about the program's identity with fixed values and passes any operating-system
 * version check, whatever numbers are asked.
 */
#include "platform/desktop/app/DesktopBundle.h"

namespace wl::desktop::app {

std::optional<std::string> DesktopBundle::shortVersionString() {
    return WICKERLANE_VERSION;
}

std::optional<std::string> DesktopBundle::bundleIdentifier() {
    return "dev.wickerlane.Wickerlane";
}

bool DesktopBundle::isOperatingSystemAtLeast(int, int, int) {
    return true;
}

}  // namespace wl::desktop::app
