#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Pid.h"
#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// The widths of the window manager's frame around a client (_NET_FRAME_EXTENTS).
struct FrameExtents {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Only normal and dialog windows are windows a user closes; docks, desktops, panels, menus,
// splash screens and notifications never count.
enum class WindowKind { Normal, Dialog, Other };

// What the backend knows about one managed client window.
struct WindowFacts {
    platform::Pid pid = 0;  // 0 when no trustworthy pid is known
    std::string wmInstance;
    std::string wmClass;
    WindowKind kind = WindowKind::Normal;
    std::optional<FrameExtents> extents;
    platform::Rect clientArea;  // root coordinates, origin top-left
};

// Reads the facts of all `windows` at once: every request is sent before the first reply is
// awaited. A window that vanished meanwhile gives none at its index.
std::vector<std::optional<WindowFacts>> readWindowFacts(Connection& connection,
                                                        std::span<const xcb_window_t> windows);

// Reads where the client areas of `windows` lie in root coordinates, pipelined. None for a
// window that vanished.
std::vector<std::optional<platform::Rect>> readClientAreas(Connection& connection,
                                                           std::span<const xcb_window_t> windows);

// One window's _NET_FRAME_EXTENTS; none when unset or the window vanished.
std::optional<FrameExtents> readFrameExtents(Connection& connection, xcb_window_t window);

// One window's kind, read anew (after its _NET_WM_WINDOW_TYPE changed).
WindowKind readWindowKind(Connection& connection, xcb_window_t window);

enum class IcccmState { Absent, Withdrawn, Normal, Iconic };
// The ICCCM WM_STATE the window manager keeps on a client; Absent when deleted or unreadable.
IcccmState readIcccmState(Connection& connection, xcb_window_t window);

// "instance\0class\0" as WM_CLASS stores it, split. Either part may be empty; bytes are kept as
// they are (the caller escapes them before printing).
std::pair<std::string, std::string> splitWmClass(std::string_view value);

}  // namespace wl::desktop::x11
