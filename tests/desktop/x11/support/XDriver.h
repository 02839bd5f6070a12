#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/Deadline.h"
#include "support/XTestConnection.h"

namespace wl::test {

// A rectangle in root coordinates (origin top-left): a frame, a button.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
};

// The test's own hands and eyes on the X server: XTEST input, EWMH requests as a pager sends them,
// and waits that end on an event or a property read after a sync round trip.
class XDriver {
public:
    explicit XDriver(const std::string& display);
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);

    // Listens to the root window's property changes (call before starting what will change them).
    void watchRoot();
    // Until a window manager announces itself.
    bool waitForWindowManager(const Deadline& deadline);
    // Until the window manager manages `client`: WM_STATE Normal and a frame around it (frame
    // extents set, or a parent other than the root). Some window managers list clients late.
    bool waitForManaged(xcb_window_t client, const Deadline& deadline = Deadline());
    // Until a window that is not in `known` joins _NET_CLIENT_LIST; that window, or none.
    std::optional<xcb_window_t> waitForNewClient(const std::vector<xcb_window_t>& known,
                                                 const Deadline& deadline = Deadline());
    // Until `client` is no longer in _NET_CLIENT_LIST.
    bool waitForUnmanaged(xcb_window_t client, const Deadline& deadline = Deadline());
    // Until WM_STATE of `client` holds `state` (1 normal, 3 iconic).
    bool waitForIcccmState(xcb_window_t client, std::uint32_t state,
                           const Deadline& deadline = Deadline());
    // Until `client` is the active window (_NET_ACTIVE_WINDOW).
    bool waitForActive(xcb_window_t client, const Deadline& deadline = Deadline());
    // Until `client`'s frame lies at (x, y).
    bool waitForFrameAt(xcb_window_t client, int x, int y, const Deadline& deadline = Deadline());

    std::vector<xcb_window_t> clientList();
    // The frame around `client` in root coordinates: client area plus _NET_FRAME_EXTENTS, else the
    // geometry of the window manager's frame window around it.
    std::optional<ScreenRect> frameOf(xcb_window_t client);
    // A point at `dx`, `dy` from the top-right corner of `client`'s frame (dx negative: inside).
    std::optional<std::pair<int, int>> fromFrameTopRight(xcb_window_t client, int dx, int dy);
    // The middle of Openbox's close button: 12x12 at frame_right-17, frame_top+4.
    std::optional<std::pair<int, int>> openboxCloseButtonCenter(xcb_window_t client);

    // XTEST input; each returns after a round trip, so the server has processed it.
    void moveTo(int x, int y);
    void pressLeft(int x, int y);
    void releaseLeft(int x, int y);
    void clickLeft(int x, int y);
    // Presses the keys of `combination` ("F4", "Alt+F4") in order and lets go of them in reverse.
    void pressKey(const std::string& combination);

    // What a pager or a keyboard shortcut asks of the window manager.
    void requestClose(xcb_window_t client);
    void requestIconify(xcb_window_t client);
    void requestMove(xcb_window_t client, int x, int y);
    void requestResize(xcb_window_t client, int width, int height);
    // Until `client`'s own size is width x height.
    bool waitForSize(xcb_window_t client, int width, int height,
                     const Deadline& deadline = Deadline());
    void requestActivate(xcb_window_t client);

    // A round trip: everything sent before has been processed by the server.
    void sync();

private:
    bool waitUntil(const std::function<bool()>& condition, const Deadline& deadline);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property);
    // The child of the root that holds `client` (its frame), or none.
    std::optional<xcb_window_t> topLevelOf(xcb_window_t client);
    xcb_keycode_t keycodeOf(std::uint32_t keysym);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                    std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0);

    XTestConnection x_;
    xcb_connection_t* const connection_;
    const xcb_window_t root_;
};

}  // namespace wl::test
