#pragma once

#include <optional>
#include <string>

namespace wl::desktop::xdg {

// The D-Bus address of the session bus this session announces: DBUS_SESSION_BUS_ADDRESS, or else
// the per-user bus of systemd sessions ($XDG_RUNTIME_DIR/bus), where the variable is often not
// set. None when there is neither: a bus that a library would launch for the X display
// (dbus-launch --autolaunch) is no bus of the session, and nothing of Wickerlane's uses one.
std::optional<std::string> sessionBusAddress();

}  // namespace wl::desktop::xdg
