/*
 * Wraps one xcb connection and the event wait built on it. waitUntil() alternates between testing
 * a condition and consuming events, first those xcb has queued, then those arriving on the socket.
 * Events are freed after the sink has seen them, so a sink must copy what it wants to keep.
 */
#include "support/XTestConnection.h"

#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace wl::test {

XTestConnection::XTestConnection(const std::string& display) {
    int screen = 0;
    connection_ = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(connection_) != 0) {
        // xcb_connect returns an object even on failure, and the destructor does not run when a
        // constructor throws, so it is released here.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestConnection::~XTestConnection() {
    xcb_disconnect(connection_);
}

xcb_atom_t XTestConnection::atom(std::string_view name) {
    // The 0 asks the server to create the atom if it does not exist yet.
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

void XTestConnection::sync() {
    // The server handles a connection's requests in order, so this reply proves the earlier ones
    // done.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XTestConnection::drainQueued(const EventSink& onEvent) {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
        if (onEvent) {
            onEvent(*event);
        }
        std::free(event);
        any = true;
    }
    return any;
}

bool XTestConnection::waitUntil(const std::function<bool()>& condition, const Deadline& deadline,
                                const EventSink& onEvent) {
    for (;;) {
        if (condition()) {
            return true;
        }
        // The condition's round trips may have read events into xcb's queue already; the socket
        // will not signal for those, so only wait on it when nothing is queued.
        if (drainQueued(onEvent)) {
            continue;
        }
        if (deadline.passed() || xcb_connection_has_error(connection_) != 0) {
            return false;
        }
        // The result of poll is not needed: after a timeout the condition gets one last test
        // before the deadline check returns false.
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&p, 1, deadline.remainingMs());
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if (onEvent) {
                onEvent(*event);
            }
            std::free(event);
        }
    }
}

}  // namespace wl::test
