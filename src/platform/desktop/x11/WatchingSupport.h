#pragma once

#include <optional>
#include <string>

#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// What this session lacks for watching (missingForWatching), worked out again only after the
// window manager may have changed: its announcement on the root window changed, or its check
// window went away. Every activation asks, and asking the server costs three round trips. Main
// thread only.
class WatchingSupport final : public EventSink {
public:
    explicit WatchingSupport(Connection& connection);
    ~WatchingSupport() override;
    WatchingSupport(const WatchingSupport&) = delete;
    WatchingSupport& operator=(const WatchingSupport&) = delete;

    // One line naming what is missing; none when nothing is.
    std::optional<std::string> missing();

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    // Follows the window manager's check window, so that its end is heard.
    void followCheckWindow();

    Connection& connection_;
    std::optional<std::optional<std::string>> known_;
    xcb_window_t checkWindow_ = XCB_NONE;
};

}  // namespace wl::desktop::x11
