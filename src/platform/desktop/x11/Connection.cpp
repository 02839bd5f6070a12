/*
 * Opens the connection to the X server, learns once what the server offers, and then feeds its
 * events to the registered sinks. open() makes the start-up requests; startWatching() lets the fd
 * drive processEvents(), while afterReplyWait() queues an extra pass for events that a wait pulled
 * into xcb's queue. Events pass through pending_, where a hold can keep them back. Work queued on
 * the loop reaches the object through self_, and checkConnection() turns a dead connection into a
 * single onLost_ call.
 */
#include "platform/desktop/x11/Connection.h"

#include <sys/socket.h>
#include <xcb/randr.h>
#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

std::string describeConnectionError(int error) {
    switch (error) {
        case XCB_CONN_ERROR:
            return "the connection broke (the X server went away)";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "the X server does not support an extension in use";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "a request was too long for the X server";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the display name could not be parsed";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the display has no such screen";
        default:
            return "error " + std::to_string(error);
    }
}

// Counts number down while walking the screens: for ":0.1" number is 1, so the first screen is
// passed over and the second is returned at 0. Null when the display has fewer screens. The result
// points into xcb's setup data and goes with the connection.
xcb_screen_t* screenNumber(xcb_connection_t* connection, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem > 0; --number, xcb_screen_next(&it)) {
        if (number == 0) {
            return it.data;
        }
    }
    return nullptr;
}

}  // namespace

Connection::Connection(DesktopRunLoop& loop, std::function<void(const std::string&)> onLost)
    : loop_(loop), onLost_(std::move(onLost)), self_(std::make_shared<Connection*>(this)) {
    // A failed open does not throw or call onLost_; it leaves connection_ null and the reason in
    // failure_.
    open();
}

Connection::~Connection() {
    // Stop the fd first, then clear the shared pointer, so that neither a readable fd nor work
    // still queued on the loop reaches the object being torn down.
    fdWatch_.cancel();
    *self_ = nullptr;
    if (ewmhReady_) {
        xcb_ewmh_connection_wipe(&ewmh_);
    }
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

void Connection::open() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        failure_ = "no X display is set (DISPLAY is empty)";
        return;
    }
    int screen = 0;
    // Given null, xcb_connect reads DISPLAY itself. It reports failure through the error state,
    // not through a null result, and the failed connection still has to be released with
    // xcb_disconnect.
    connection_ = xcb_connect(nullptr, &screen);
    if (const int error = xcb_connection_has_error(connection_); error != 0) {
        failure_ = std::string("cannot connect to the X server at ") + display + ": " +
                   describeConnectionError(error);
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_t* s = screenNumber(connection_, screen);
    if (s == nullptr) {
        failure_ =
            std::string("the X server at ") + display + " has no screen " + std::to_string(screen);
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = s->root;
    resourceIdMask_ = xcb_get_setup(connection_)->resource_id_mask;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(xcb_get_file_descriptor(connection_), SOL_SOCKET, SO_PEERCRED, &peer,
                     &length) == 0) {
        serverPid_ = peer.pid;
    }
    rootWidth_ = s->width_in_pixels;
    rootHeight_ = s->height_in_pixels;

    // The atom requests all go out before the first reply is awaited, so they share one round
    // trip.
    const auto wmStateCookie = xcb_intern_atom(connection_, 0, 8, "WM_STATE");
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
    if (XcbPtr<xcb_intern_atom_reply_t> reply{
            xcb_intern_atom_reply(connection_, wmStateCookie, nullptr)}) {
        wmState_ = reply->atom;
    }
    queryExtensions();
    if (!ewmhReady_) {
        failure_ = "the X server did not answer the atom requests";
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

void Connection::queryExtensions() {
    // Prefetching sends the four queries without waiting, so the lookups below do not cost a round
    // trip each.
    xcb_prefetch_extension_data(connection_, &xcb_record_id);
    xcb_prefetch_extension_data(connection_, &xcb_input_id);
    xcb_prefetch_extension_data(connection_, &xcb_res_id);
    xcb_prefetch_extension_data(connection_, &xcb_randr_id);
    // Null both for an extension the server lacks and for a broken connection. The data belongs to
    // xcb's cache and must not be freed, hence the raw pointers.
    const auto present = [this](xcb_extension_t* id) {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection_, id);
        return data != nullptr && data->present ? data : nullptr;
    };
    const auto* record = present(&xcb_record_id);
    const auto* input = present(&xcb_input_id);
    const auto* res = present(&xcb_res_id);
    const auto* randr = present(&xcb_randr_id);

    // The version handshakes are pipelined: every request first, then every reply.
    xcb_record_query_version_cookie_t recordCookie{};
    xcb_input_xi_query_version_cookie_t inputCookie{};
    xcb_res_query_version_cookie_t resCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    // Only ask an extension that is present: a request to an absent one makes xcb shut the whole
    // connection down. The replies are awaited below under the same conditions.
    if (record) {
        recordCookie = xcb_record_query_version(connection_, 1, 13);
    }
    if (input) {
        inputCookie = xcb_input_xi_query_version(connection_, 2, 0);
    }
    if (res) {
        resCookie = xcb_res_query_version(connection_, 1, 2);
    }
    if (randr) {
        randrCookie = xcb_randr_query_version(connection_, 1, 2);
    }
    if (record) {
        XcbPtr<xcb_record_query_version_reply_t> reply{
            xcb_record_query_version_reply(connection_, recordCookie, nullptr)};
        extensions_.record = reply != nullptr;
    }
    if (input) {
        XcbPtr<xcb_input_xi_query_version_reply_t> reply{
            xcb_input_xi_query_version_reply(connection_, inputCookie, nullptr)};
        extensions_.xinput2 = reply != nullptr && reply->major_version >= 2;
        // Stored whenever the extension exists, even if its version was too low, so xinput2 has to
        // be checked before the opcode is used.
        extensions_.xinputOpcode = input->major_opcode;
    }
    if (res) {
        XcbPtr<xcb_res_query_version_reply_t> reply{
            xcb_res_query_version_reply(connection_, resCookie, nullptr)};
        // 1.1 fails, 1.2 passes by its minor number and 2.0 by its major number alone.
        extensions_.resource =
            reply != nullptr &&
            (reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2));
    }
    if (randr) {
        XcbPtr<xcb_randr_query_version_reply_t> reply{
            xcb_randr_query_version_reply(connection_, randrCookie, nullptr)};
        extensions_.randr = reply != nullptr;
        extensions_.randrFirstEvent = randr->first_event;
    }
}

bool Connection::isConnected() const {
    return connection_ != nullptr && xcb_connection_has_error(connection_) == 0;
}

void Connection::addEventSink(EventSink& sink) {
    sinks_.push_back(&sink);
}

void Connection::removeEventSink(EventSink& sink) {
    std::erase(sinks_, &sink);
}

void Connection::startWatching() {
    if (connection_ == nullptr || fdWatch_.isActive()) {
        return;
    }
    fdWatch_ =
        loop_.watchReadable(xcb_get_file_descriptor(connection_), [this] { processEvents(); });
    // Anything read while setting up is already in xcb's queue.
    afterReplyWait();
}

void Connection::flush() {
    if (connection_ != nullptr) {
        xcb_flush(connection_);
    }
}

void Connection::afterReplyWait() {
    if (connection_ == nullptr) {
        return;
    }
    // May call onLost_ before returning. It runs first so that the test below sees a loss noticed
    // just now.
    checkConnection();
    if (dispatching_ || drainQueued_ || lostReported_) {
        return;  // the dispatch loop in progress reads the queue before it returns
    }
    drainQueued_ = true;
    loop_.dispatchAsync([weak = std::weak_ptr<Connection*>(self_)] {
        if (auto self = weak.lock(); self && *self != nullptr) {
            (*self)->drainQueued_ = false;
            (*self)->processEvents();
        }
    });
}

void Connection::processEvents() {
    // Not re-entered: a call made from inside a handler returns here, and the outer loop picks the
    // events up.
    if (connection_ == nullptr || lostReported_ || dispatching_) {
        return;
    }
    dispatching_ = true;
    for (;;) {
        // Always read the socket empty, also while held: a readable fd would call again at once.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            pending_.emplace_back(event);
        }
        // With A and B read and A's sink asking for a hold, A is dispatched and the loop then
        // stops here with B in pending_. The work queued by the hold clears held_ and calls
        // processEvents() again, which goes on with B.
        if (held_ || pending_.empty()) {
            break;
        }
        const XcbPtr<xcb_generic_event_t> event = std::move(pending_.front());
        pending_.pop_front();
        dispatch(*event);
    }
    dispatching_ = false;
    // xcb_poll_for_event gives null both when nothing is left and when the connection failed; this
    // tells the two apart. Events still held in pending_ when a loss is found are not dispatched
    // any more.
    checkConnection();
}

void Connection::holdUntilQueuedWorkRan() {
    // A second call while held does not move the release: it stays where the first call queued it.
    if (held_) {
        return;
    }
    held_ = true;
    // Main-queue work runs in the order queued: this runs after whatever the sink queued.
    loop_.dispatchAsync([weak = std::weak_ptr<Connection*>(self_)] {
        if (auto self = weak.lock(); self && *self != nullptr) {
            (*self)->held_ = false;
            (*self)->processEvents();
        }
    });
}

void Connection::dispatch(const xcb_generic_event_t& event) {
    // Errors of unchecked requests arrive as events. They come from windows that vanished between
    // our learning of them and our request: expected, and each request's user copes with the
    // missing answer.
    if (event.response_type == 0) {
        return;
    }
    // A sink may remove itself while handling; iterate over a copy.
    const auto sinks = sinks_;
    for (EventSink* sink : sinks) {
        sink->handleEvent(event);
    }
}

void Connection::checkConnection() {
    if (lostReported_ || connection_ == nullptr) {
        return;
    }
    const int error = xcb_connection_has_error(connection_);
    if (error == 0) {
        return;
    }
    // Set before onLost_ runs, so that a callback which calls back into this object cannot cause a
    // second report. connection_ stays non-null for the destructor to release.
    lostReported_ = true;
    failure_ = "lost the connection to the X server: " + describeConnectionError(error);
    // A dead socket stays readable forever; stop watching it.
    fdWatch_.cancel();
    if (onLost_) {
        onLost_(failure_);
    }
}

}  // namespace wl::desktop::x11
