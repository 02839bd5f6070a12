/*
 * Probes the X server with a short-lived xcb connection and turns an unset or empty DISPLAY, or a
 * failed connection, into a one-line message.
 */
#include "platform/desktop/app/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace wl::desktop::app {

std::optional<std::string> missingDisplay(const std::optional<QString>& toolkitPlatform) {
    if (toolkitPlatform && !toolkitPlatform->startsWith(QLatin1String("xcb"))) {
        return std::nullopt;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "Wickerlane needs an X11 display: DISPLAY is not set";
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns a connection object even on failure, so it is released either way, after
    // its error was read.
    xcb_disconnect(connection);
    if (!answers) {
        return std::string("Wickerlane needs an X11 display: no X server answers at ") + display;
    }
    return std::nullopt;
}

}  // namespace wl::desktop::app
