#pragma once

#include <optional>
#include <string_view>

#include "platform/Pid.h"

namespace wl::desktop::x11 {

// The number of the local display named by a DISPLAY value (":1", ":1.0", "unix:1"); none for a
// display reached over the network, where no local process can be matched to it.
std::optional<int> localDisplayNumber(std::string_view display);

// Whether process `pid` holds a connection to the local X server of display `display`: one of its
// open sockets is the peer of a socket that server accepted on /tmp/.X11-unix/X<display> (by the
// kernel's socket diagnostics). False when that cannot be told (another user's process, no
// diagnostics).
bool holdsConnectionToDisplay(platform::Pid pid, int display);

}  // namespace wl::desktop::x11
