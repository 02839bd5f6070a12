#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Pid.h"

namespace wl::desktop::wayland {

// The Wayland display this session's programs are meant to use ($WAYLAND_DISPLAY, relative to
// $XDG_RUNTIME_DIR unless absolute); none when the environment names none.
std::optional<std::filesystem::path> waylandDisplaySocket();

// The process serving the Wayland display: the peer the kernel reports for a connection to its
// socket, which no other program can pretend to be. None when there is no display to reach.
std::optional<platform::Pid> compositorPid(const std::filesystem::path& socket);

// GNOME Shell, when it is the compositor serving this session's Wayland display; none on any
// other session.
std::optional<platform::Pid> gnomeShellCompositor();

}  // namespace wl::desktop::wayland
