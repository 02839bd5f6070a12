/*
 * Tests the session's requirements in a fixed order and returns the first one that fails as a
 * sentence for the user. The window manager's replies are all collected before any of them is
 * judged, so the atom list is released in one place whatever the verdict. No result is kept
 * between calls.
 */
#include "platform/desktop/x11/SessionCheck.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

constexpr std::string_view kNeedsEwmh =
    "Wickerlane needs an X11 session with an EWMH window manager: ";

// Both variables must agree: with only WAYLAND_DISPLAY set, or a session type other than
// "wayland", the check goes on to the X connection.
bool isWaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return wayland != nullptr && *wayland != '\0' && type != nullptr &&
           std::string_view(type) == "wayland";
}

// Takes a cookie rather than sending the request itself, so a caller can send more requests before
// waiting. A failed reply and a reply of XCB_NONE both come back as none.
std::optional<xcb_window_t> supportingWmCheck(Connection& connection,
                                              xcb_get_property_cookie_t cookie) {
    xcb_window_t window = XCB_NONE;
    if (xcb_ewmh_get_supporting_wm_check_reply(&connection.ewmh(), cookie, &window, nullptr) == 0 ||
        window == XCB_NONE) {
        return std::nullopt;
    }
    return window;
}

}  // namespace

std::optional<std::string> missingForWatching(Connection& connection) {
    if (isWaylandSession()) {
        return "Wickerlane needs an X11 session: this is a Wayland session, where a program cannot "
               "see other programs' windows or where the mouse is pressed";
    }
    if (!connection.isConnected()) {
        return std::string(kNeedsEwmh) + connection.failureReason();
    }
    xcb_ewmh_connection_t& ewmh = connection.ewmh();
    // Both requests go out before either reply is awaited, which saves a round trip.
    const auto checkCookie = xcb_ewmh_get_supporting_wm_check(&ewmh, connection.root());
    const auto supportedCookie = xcb_ewmh_get_supported(&ewmh, 0);
    const auto wmWindow = supportingWmCheck(connection, checkCookie);
    xcb_ewmh_get_atoms_reply_t supported{};
    const bool haveSupported =
        xcb_ewmh_get_supported_reply(&ewmh, supportedCookie, &supported, nullptr) != 0;
    // The window manager's own check window must point at itself, or it is a leftover of a window
    // manager that is gone.
    const auto selfCheck =
        wmWindow ? supportingWmCheck(connection, xcb_ewmh_get_supporting_wm_check(&ewmh, *wmWindow))
                 : std::nullopt;
    connection.afterReplyWait();

    const auto supports = [&](xcb_atom_t atom) {
        return haveSupported && std::find(supported.atoms, supported.atoms + supported.atoms_len,
                                          atom) != supported.atoms + supported.atoms_len;
    };
    // Evaluated before the wipe below, because the lambda reads the atom array that the wipe
    // frees.
    const bool listsClients = supports(ewmh._NET_CLIENT_LIST);
    const bool tellsActive = supports(ewmh._NET_ACTIVE_WINDOW);
    if (haveSupported) {
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }

    // Must come before the comparison below: with no window announced both values are none, so
    // they would compare equal and pass.
    if (!wmWindow) {
        return std::string(kNeedsEwmh) + "no window manager announces _NET_SUPPORTING_WM_CHECK";
    }
    // If the root window names 0x400001, window 0x400001 must name 0x400001 too; none or another
    // id fails here.
    if (selfCheck != wmWindow) {
        return std::string(kNeedsEwmh) +
               "the window manager that announced _NET_SUPPORTING_WM_CHECK is gone";
    }
    if (!listsClients) {
        return std::string(kNeedsEwmh) + "the window manager does not support _NET_CLIENT_LIST";
    }
    if (!tellsActive) {
        return std::string(kNeedsEwmh) + "the window manager does not support _NET_ACTIVE_WINDOW";
    }
    // Either extension is enough.
    if (!connection.extensions().record && !connection.extensions().xinput2) {
        return "Wickerlane needs the X server's RECORD or XInputExtension extension to see where "
               "the mouse is pressed: the X server offers neither";
    }
    return std::nullopt;
}

// Reads only the root window's announcement, without the self-reference test of
// missingForWatching.
std::optional<xcb_window_t> announcedCheckWindow(Connection& connection) {
    const auto window = supportingWmCheck(
        connection, xcb_ewmh_get_supporting_wm_check(&connection.ewmh(), connection.root()));
    connection.afterReplyWait();
    return window;
}

}  // namespace wl::desktop::x11
