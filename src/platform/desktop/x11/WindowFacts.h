#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Pid.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/SignalPolicy.h"

namespace wl::desktop::x11 {

// The widths of the window manager's frame around a client (_NET_FRAME_EXTENTS).
struct FrameExtents {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Where the frame's widths came from: the window manager's _NET_FRAME_EXTENTS, or the geometry of
// the frame window it reparented the client into (window managers that publish no extents).
enum class ExtentsSource { Published, WindowTree };

// Only normal and dialog windows are windows a user closes; docks, desktops, panels, menus,
// splash screens and notifications never count.
enum class WindowKind { Normal, Dialog, Other };

// What the backend knows about one managed client window.
struct WindowFacts {
    WindowOwner owner;  // pid 0 when no local process can be named
    std::string wmInstance;
    std::string wmClass;
    WindowKind kind = WindowKind::Normal;
    std::optional<FrameExtents> extents;
    ExtentsSource extentsSource = ExtentsSource::Published;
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

// The process at the other end of the connection that created `window`, from X-Resource; 0 when
// the server cannot tell.
platform::Pid readClientPid(Connection& connection, xcb_window_t window);

// Whether WM_CLIENT_MACHINE `machine` names the computer called `host` (either may be the other's
// fully qualified form).
bool namesThisHost(std::string_view machine, std::string_view host);

// The widths of the frame around a client at `clientArea`, from the window tree: the child of the
// root that holds the client is the frame. None when the client is not reparented (no frame) or
// vanished. Several round trips; only for window managers that publish no extents.
std::optional<FrameExtents> readExtentsFromWindowTree(Connection& connection, xcb_window_t window,
                                                      const platform::Rect& clientArea);

// One window's _NET_FRAME_EXTENTS; none when unset or the window vanished.
std::optional<FrameExtents> readFrameExtents(Connection& connection, xcb_window_t window);

// A property of four 32-bit cardinals (left, right, top, bottom for the frame-extents kind); none
// when unset, shorter, or the window vanished.
std::optional<std::array<std::uint32_t, 4>> readFourCardinals(Connection& connection,
                                                              xcb_window_t window,
                                                              xcb_atom_t property);

// One window's kind, read anew (after its _NET_WM_WINDOW_TYPE changed).
WindowKind readWindowKind(Connection& connection, xcb_window_t window);

enum class IcccmState { Absent, Withdrawn, Normal, Iconic };
// The ICCCM WM_STATE the window manager keeps on a client; Absent when deleted or unreadable.
IcccmState readIcccmState(Connection& connection, xcb_window_t window);

// "instance\0class\0" as WM_CLASS stores it, split. Either part may be empty; bytes are kept as
// they are (the caller escapes them before printing).
std::pair<std::string, std::string> splitWmClass(std::string_view value);

}  // namespace wl::desktop::x11
