#pragma once

#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "platform/Pid.h"

namespace wl::desktop::wayland {

// The compositor's id for a window; never reused within a session.
using WindowId = std::uint64_t;

enum class ClientType { Wayland, X11 };

// A window as GNOME Shell describes it. Rectangles are in the desktop's logical pixels, with the
// origin at the top-left of the whole desktop.
struct ShellWindow {
    WindowId id = 0;
    // The owner as the compositor knows it: the Wayland socket's peer, or the X server's record
    // of the client. 0 when unknown.
    platform::Pid pid = 0;
    ClientType clientType = ClientType::Wayland;
    std::string type;  // "normal", "dialog", "modal_dialog", "utility", ...
    // Whether the compositor draws the frame and title bar; otherwise the application draws its
    // own (or none).
    bool decorated = false;
    platform::Rect frame;
    platform::Rect buffer;      // client-side shadows included
    platform::Rect clientArea;  // the application's own content, inside a compositor frame
    std::string appId;          // the desktop entry the Shell matched the window to, or ""
    std::string wmClass;        // the Wayland app_id or the X11 WM_CLASS class
    std::string wmInstance;     // the X11 WM_CLASS instance, or ""
};

// Whether the user closes it as a window of its own: normal windows and dialogs, as on X11.
bool countsAsWindow(const ShellWindow& window);

}  // namespace wl::desktop::wayland
