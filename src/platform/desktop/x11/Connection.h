#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pid.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

// Receives the events of the main connection, on the main thread. Handlers may make requests and
// wait for replies; the events those waits queue are dispatched after the handler returns.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void handleEvent(const xcb_generic_event_t& event) = 0;
};

// What the X server offers that the backend uses, learned once at connection.
struct ServerExtensions {
    bool record = false;
    bool xinput2 = false;
    std::uint8_t xinputOpcode = 0;
    bool resource = false;  // X-Resource 1.2: client ids with their local pid
    bool randr = false;
    std::uint8_t randrFirstEvent = 0;
};

// Our own connection to the X server named by $DISPLAY. Events are read when the connection's fd
// is readable and whenever a wait for a reply may have queued some (the fd will not signal for
// events already read into xcb's queue). Losing the connection is reported once through
// `onLost`; from then on every request fails quietly and nothing is dispatched.
//
// Events are dispatched in lockstep with the notifications they cause: a sink that queued work on
// the main queue holds the dispatch until that work has run, so whoever handles a notification
// sees the desktop as it was at that event, not as later events left it (an activation handled
// after the mirror already saw the window close would rebuild without the closing window, and
// the close would find no registration).
class Connection {
public:
    Connection(DesktopRunLoop& loop, std::function<void(const std::string& reason)> onLost);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when there was no X server to connect to, or the connection has been lost.
    bool isConnected() const;
    // Why there is no connection; empty while connected.
    const std::string& failureReason() const { return failure_; }

    xcb_connection_t* raw() const { return connection_; }
    xcb_window_t root() const { return root_; }
    // The root window's size when the connection was made (the screens follow later changes).
    std::uint16_t initialRootWidth() const { return rootWidth_; }
    std::uint16_t initialRootHeight() const { return rootHeight_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    xcb_atom_t wmStateAtom() const { return wmState_; }
    // The X server's process, from the credentials of a local connection; 0 over the network.
    platform::Pid serverPid() const { return serverPid_; }
    // The bits of a resource id that a client chooses; the others name the client.
    std::uint32_t resourceIdMask() const { return resourceIdMask_; }
    const ServerExtensions& extensions() const { return extensions_; }

    void addEventSink(EventSink& sink);
    void removeEventSink(EventSink& sink);

    // Starts reading events from the fd. Call once every sink is in place.
    void startWatching();

    // Call after waiting for a reply outside an event handler: schedules a drain of the events that
    // the wait read into xcb's queue, and notices a lost connection.
    void afterReplyWait();
    void flush();

    // Reads every event available now (from xcb's queue and the socket) and dispatches them, up to
    // the first hold.
    void processEvents();
    // Called by a sink from inside its handler after it queued work on the main queue: the next
    // event waits until that work has run.
    void holdUntilQueuedWorkRan();

private:
    void open();
    void queryExtensions();
    void checkConnection();
    void dispatch(const xcb_generic_event_t& event);

    DesktopRunLoop& loop_;
    std::function<void(const std::string&)> onLost_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::uint16_t rootWidth_ = 0;
    std::uint16_t rootHeight_ = 0;
    std::uint32_t resourceIdMask_ = 0;
    platform::Pid serverPid_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_atom_t wmState_ = XCB_NONE;
    ServerExtensions extensions_;
    std::string failure_;
    bool lostReported_ = false;
    bool dispatching_ = false;
    bool drainQueued_ = false;
    bool held_ = false;
    std::deque<XcbPtr<xcb_generic_event_t>> pending_;  // read, not yet dispatched
    std::vector<EventSink*> sinks_;
    platform::Subscription fdWatch_;
    // Work queued on the loop checks this before touching the connection.
    std::shared_ptr<Connection*> self_;
};

}  // namespace wl::desktop::x11
