#include "platform/desktop/x11/WatchingSupport.h"

#include "platform/desktop/x11/SessionCheck.h"

namespace wl::desktop::x11 {

WatchingSupport::WatchingSupport(Connection& connection) : connection_(connection) {
    connection_.addEventSink(*this);
}

WatchingSupport::~WatchingSupport() {
    connection_.removeEventSink(*this);
}

std::optional<std::string> WatchingSupport::missing() {
    if (!connection_.isConnected()) {
        return missingForWatching(connection_);
    }
    if (!known_) {
        // Followed first: a window manager that ends while it is being checked is still heard.
        followCheckWindow();
        known_ = missingForWatching(connection_);
    }
    return *known_;
}

void WatchingSupport::followCheckWindow() {
    checkWindow_ = announcedCheckWindow(connection_).value_or(XCB_NONE);
    if (checkWindow_ != XCB_NONE) {
        // Unchecked: a check window that is already gone answers with an error event, and the
        // check itself then finds the window manager gone.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_.raw(), checkWindow_, XCB_CW_EVENT_MASK, &mask);
    }
}

void WatchingSupport::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const xcb_ewmh_connection_t& ewmh = connection_.ewmh();
            if (notify.window == connection_.root() &&
                (notify.atom == ewmh._NET_SUPPORTING_WM_CHECK ||
                 notify.atom == ewmh._NET_SUPPORTED)) {
                known_.reset();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (checkWindow_ != XCB_NONE && destroyed.window == checkWindow_) {
                known_.reset();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace wl::desktop::x11
