#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <span>

#include "platform/desktop/x11/StreamEvent.h"

namespace wl::desktop::x11 {

// What must be seen, besides the click, for a close to count as made by a close button.
enum class CloseEvidence {
    // A button the window manager draws: the window manager asked the client to close (or killed
    // it) right after the release. Nothing else the window manager does looks like that.
    WindowManagerRequest,
    // A button the client draws itself: the client took its window away after the release.
    WindowGone,
};

// The window that went, and when.
struct DepartedWindow {
    xcb_window_t id = XCB_NONE;
    std::uint32_t clientBase = 0;         // resource-id base of the client that owns it
    std::uint32_t windowManagerBase = 0;  // of the window manager; 0 when unknown
    std::uint32_t resourceMask = 0;       // the server's per-client resource-id bits
    // A time at or after its going, on the stream's clock, for when the stream does not show the
    // window's removal (a client that ended, or a source that sees no requests).
    std::uint32_t goneBy = 0;
};

// How long each step of a close by button may take, in milliseconds.
struct CloseBounds {
    // Release of the button to the window manager's request to the client.
    std::uint32_t windowManagerReaction = 0;
    // Release of the button to the window being gone.
    std::uint32_t close = 0;
};

// Whether `window` was closed by a left click: the last two user inputs in `history` (ordered,
// everything the server processed until the window was gone) are a press and a release of the
// left button, the window went within the bound after the release (at its first removal in
// `history`, else by `window.goneBy`), the evidence asked for is there, and no other program
// asked for the window to be closed after the release. A key press, another button, or a press
// without its release (a drag still going on) in between means no.
bool closedByLeftClick(std::span<const StreamEvent> history, const DepartedWindow& window,
                       CloseEvidence evidence, const CloseBounds& bounds);

}  // namespace wl::desktop::x11
