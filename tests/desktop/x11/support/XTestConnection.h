#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/Deadline.h"

namespace wl::test {

// A test's own connection to its X server, with the one wait loop every driver uses: the condition
// is checked after every batch of events, and never by sleeping.
class XTestConnection {
public:
    // Throws std::runtime_error when the display cannot be reached.
    explicit XTestConnection(const std::string& display);
    ~XTestConnection();
    XTestConnection(const XTestConnection&) = delete;
    XTestConnection& operator=(const XTestConnection&) = delete;

    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    // XCB_NONE when the server does not answer.
    xcb_atom_t atom(std::string_view name);
    // A round trip: everything sent before has been processed by the server.
    void sync();

    using EventSink = std::function<void(const xcb_generic_event_t&)>;
    // Until `condition` holds (true) or the deadline passes or the connection breaks (false). Every
    // event that arrives meanwhile is shown to `onEvent` first, if given.
    bool waitUntil(const std::function<bool()>& condition, const Deadline& deadline,
                   const EventSink& onEvent = {});

private:
    // Hands every event xcb has already read to `onEvent`; true when there was any.
    bool drainQueued(const EventSink& onEvent);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

}  // namespace wl::test
