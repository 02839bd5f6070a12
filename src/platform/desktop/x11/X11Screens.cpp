/*
 * Keeps the root window's current size and tells subscribers when it changes. The size starts from
 * the connection's initial values and is then updated by RandR or ConfigureNotify events, while
 * handlers run later on the run loop.
 */
#include "platform/desktop/x11/X11Screens.h"

#include <xcb/randr.h>

namespace wl::desktop::x11 {

X11Screens::X11Screens(Connection& connection, DesktopRunLoop& loop)
    : connection_(connection),
      loop_(loop),
      connected_(connection.isConnected()),
      width_(connection.initialRootWidth()),
      height_(connection.initialRootHeight()) {
    connection_.addEventSink(*this);
    if (connected_ && connection_.extensions().randr) {
        xcb_randr_select_input(connection_.raw(), connection_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        // xcb buffers requests, so without a flush the selection could stay unsent and no screen
        // changes would arrive.
        connection_.flush();
    }
}

X11Screens::~X11Screens() {
    connection_.removeEventSink(*this);
}

std::optional<platform::Rect> X11Screens::mainScreenFrame() {
    // Both are needed: the first says whether the initial size came from a live connection, the
    // second whether it is still live.
    if (!connected_ || !connection_.isConnected()) {
        return std::nullopt;
    }
    return platform::Rect{{0, 0}, {width_, height_}};
}

platform::Subscription X11Screens::addScreenChangeObserver(std::function<void()> handler) {
    return handlers_.add(std::move(handler));
}

void X11Screens::handleEvent(const xcb_generic_event_t& event) {
    // The top bit only marks events sent by another client with SendEvent.
    const std::uint8_t type = event.response_type & 0x7f;
    const auto& extensions = connection_.extensions();
    if (extensions.randr && type == extensions.randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        const auto& change = reinterpret_cast<const xcb_randr_screen_change_notify_event_t&>(event);
        // RandR reports the size before rotation; a quarter turn swaps the sides.
        const bool quarterTurn =
            (change.rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270)) != 0;
        // A 1920 by 1080 screen turned by 90 degrees is reported as 1920 by 1080 and stored as
        // 1080 by 1920.
        sizeChanged(quarterTurn ? change.height : change.width,
                    quarterTurn ? change.width : change.height, true);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.window == connection_.root()) {
            // With RandR the size is stored silently, because the screen change event does the
            // notifying; without it this is the only signal.
            sizeChanged(configure.width, configure.height, !extensions.randr);
        }
    }
}

void X11Screens::sizeChanged(std::uint16_t width, std::uint16_t height, bool notify) {
    // Stored before any handler is queued, so that handlers read the new size. Equal sizes are not
    // filtered out.
    width_ = width;
    height_ = height;
    if (!notify) {
        return;
    }
    for (const auto& handler : handlers_.snapshot()) {
        // The weak handle is locked only when the work runs, so a handler that has gone by then is
        // skipped.
        loop_.dispatchAsync([handler] {
            if (const auto live = handler.lock()) {
                (*live)();
            }
        });
    }
    // Comes after the dispatches, so that the handlers are already queued.
    connection_.holdUntilQueuedWorkRan();
}

}  // namespace wl::desktop::x11
