#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace wl::desktop::x11 {

// One thing the X server processed, in the order it processed it: the user's input, and the
// requests that close a window. Times are milliseconds on the clock of the source that saw the
// event (the server's for RECORD); they wrap around, so only differences mean anything.
struct StreamEvent {
    enum class Kind {
        KeyPress,
        ButtonPress,
        ButtonRelease,
        // A press of a key, a button or a touch point known only by its place in the order (GNOME
        // Shell numbers presses without saying what each was).
        OtherPress,
        // A WM_DELETE_WINDOW message sent to `target` (the ICCCM way to ask a client to close).
        DeleteRequest,
        // KillClient on the client owning the resource `target`.
        KillRequest,
        // _NET_CLOSE_WINDOW for `target`, sent to the window manager by some program.
        CloseRequest,
        // An UnmapWindow or DestroyWindow of `target`, by any client: when a window went, as
        // the server took it away rather than as late as this process heard of it.
        WindowRemoval,
        // A mark this process put into the stream: everything before it has been seen.
        Marker,
    };

    Kind kind = Kind::KeyPress;
    std::uint32_t time = 0;
    std::uint8_t button = 0;  // ButtonPress, ButtonRelease
    std::int16_t rootX = 0;   // ButtonPress: where, exactly
    std::int16_t rootY = 0;
    xcb_window_t target = XCB_NONE;  // the requests
    std::uint32_t senderBase = 0;    // the requests: resource-id base of the sending client
    std::uint64_t marker = 0;        // Marker

    bool isUserInput() const {
        return kind == Kind::KeyPress || kind == Kind::ButtonPress || kind == Kind::ButtonRelease ||
               kind == Kind::OtherPress;
    }
};

}  // namespace wl::desktop::x11
