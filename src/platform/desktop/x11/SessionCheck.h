#pragma once

#include <optional>
#include <string>

#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// What this session lacks for watching other programs' close buttons: one line naming it, or none
// when everything is there (an X server, an EWMH window manager that lists its clients and the
// active window, and an input extension that reports presses). Asked anew at every call.
std::optional<std::string> missingForWatching(Connection& connection);

// The window the window manager announces as its check window (_NET_SUPPORTING_WM_CHECK on the
// root window); none when nothing is announced.
std::optional<xcb_window_t> announcedCheckWindow(Connection& connection);

}  // namespace wl::desktop::x11
