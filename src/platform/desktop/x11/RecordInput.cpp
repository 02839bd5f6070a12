#include "platform/desktop/x11/RecordInput.h"

#include <byteswap.h>
#include <sys/socket.h>
#include <xcb/record.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

constexpr std::uint8_t kFromServer = 0;
constexpr std::uint8_t kFromClient = 1;
constexpr std::uint8_t kEndOfData = 5;
constexpr std::uint8_t kDestroyWindow = 4;
constexpr std::uint8_t kUnmapWindow = 10;
constexpr std::uint8_t kSendEvent = 25;
constexpr std::uint8_t kKillClient = 113;
constexpr std::uint8_t kNoOperation = 127;
// Each request a client sends is preceded by the server time at which it was processed.
constexpr std::uint8_t kFromClientTime = 0x02;
constexpr std::uint32_t kAllClients = 3;  // XRecordAllClients

xcb_connection_t* connectOrNull() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

bool hasRecord(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &xcb_record_id);
    if (data == nullptr || !data->present) {
        return false;
    }
    XcbPtr<xcb_record_query_version_reply_t> version{
        xcb_record_query_version_reply(c, xcb_record_query_version(c, 1, 13), nullptr)};
    return version != nullptr;
}

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    XcbPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr)};
    return reply ? reply->atom : XCB_NONE;
}

// Reads a field of a recorded request, which is in its sender's byte order.
class RequestBytes {
public:
    RequestBytes(const std::uint8_t* bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}
    std::uint8_t byte(int offset) const { return bytes_[offset]; }
    std::uint16_t card16(int offset) const {
        std::uint16_t v;
        std::memcpy(&v, bytes_ + offset, sizeof v);
        return swapped_ ? bswap_16(v) : v;
    }
    std::uint32_t card32(int offset) const {
        std::uint32_t v;
        std::memcpy(&v, bytes_ + offset, sizeof v);
        return swapped_ ? bswap_32(v) : v;
    }

private:
    const std::uint8_t* bytes_;
    bool swapped_;
};

}  // namespace

std::unique_ptr<RecordInput> RecordInput::start(StreamSink onEvent) {
    xcb_connection_t* control = connectOrNull();
    if (control == nullptr) {
        return nullptr;
    }
    xcb_connection_t* data = connectOrNull();
    if (data == nullptr || !hasRecord(control) || !hasRecord(data)) {
        if (data != nullptr) {
            xcb_disconnect(data);
        }
        xcb_disconnect(control);
        return nullptr;
    }
    // Device events as the server processes them (from every device, XTEST included), the
    // requests that close windows and those that take a window away, from every client, and
    // NoOperation, which this process's control connection sends as a marker.
    const std::uint32_t context = xcb_generate_id(control);
    xcb_record_range_t ranges[5] = {};
    ranges[0].device_events.first = XCB_KEY_PRESS;
    ranges[0].device_events.last = XCB_BUTTON_RELEASE;
    ranges[0].core_requests = {kSendEvent, kSendEvent};
    ranges[1].core_requests = {kKillClient, kKillClient};
    ranges[2].core_requests = {kNoOperation, kNoOperation};
    ranges[3].core_requests = {kDestroyWindow, kDestroyWindow};
    ranges[4].core_requests = {kUnmapWindow, kUnmapWindow};
    const xcb_record_client_spec_t clients = kAllClients;
    XcbPtr<xcb_generic_error_t> error{xcb_request_check(
        control, xcb_record_create_context_checked(control, context, kFromClientTime, 1,
                                                   std::size(ranges), &clients, ranges))};
    if (error) {
        xcb_disconnect(data);
        xcb_disconnect(control);
        return nullptr;
    }
    auto input =
        std::unique_ptr<RecordInput>(new RecordInput(control, data, context, std::move(onEvent)));
    // Installed means recording: input right after this returns must not be missed. The server
    // answers the enabling at once; the bound only guards against one that never does.
    if (input->recording_.wait_for(std::chrono::seconds(2)) != std::future_status::ready ||
        !input->recording_.get()) {
        return nullptr;
    }
    return input;
}

RecordInput::RecordInput(xcb_connection_t* control, xcb_connection_t* data, std::uint32_t context,
                         StreamSink onEvent)
    : control_(control),
      data_(data),
      context_(context),
      controlBase_(xcb_get_setup(control)->resource_id_base),
      onEvent_(std::move(onEvent)) {
    wmProtocols_ = intern(control_, "WM_PROTOCOLS");
    wmDeleteWindow_ = intern(control_, "WM_DELETE_WINDOW");
    netCloseWindow_ = intern(control_, "_NET_CLOSE_WINDOW");
    recording_ = started_.get_future();
    thread_ = std::thread([this] { record(); });
}

RecordInput::~RecordInput() {
    // Disabling the context ends the data connection's stream with an end-of-data reply. When the
    // server cannot be asked any more, shutting the socket down wakes the thread just the same.
    xcb_record_disable_context(control_, context_);
    xcb_flush(control_);
    if (xcb_connection_has_error(control_) != 0) {
        ::shutdown(xcb_get_file_descriptor(data_), SHUT_RDWR);
    }
    thread_.join();
    xcb_record_free_context(control_, context_);
    xcb_flush(control_);
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}

std::uint64_t RecordInput::mark(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    const std::uint64_t marker = ++markersSent_;
    // Any request sent now is processed after every event this process has read so far; its
    // record follows the records of everything before those events.
    xcb_no_operation(control_);
    // The server hands recorded data on when it flushes its output, which a NoOperation alone
    // never causes; a request with a reply does.
    xcb_discard_reply(control_, xcb_get_input_focus(control_).sequence);
    xcb_flush(control_);
    const bool seen = markerSeen_.wait_for(lock, bound, [&] {
        return markersSeen_ >= marker || ended_;
    }) && markersSeen_ >= marker;
    return seen ? marker : 0;
}

void RecordInput::record() {
    const auto cookie = xcb_record_enable_context(data_, context_);
    bool started = false;
    // One reply per batch of recorded protocol, until the context is disabled.
    while (XcbPtr<xcb_record_enable_context_reply_t> reply{
        xcb_record_enable_context_reply(data_, cookie, nullptr)}) {
        if (!started) {
            started = true;
            started_.set_value(true);
        }
        if (reply->category == kEndOfData) {
            break;
        }
        const std::uint8_t* bytes = xcb_record_enable_context_data(reply.get());
        const int length = xcb_record_enable_context_data_length(reply.get());
        if (reply->category == kFromServer) {
            readFromServer(bytes, length);
        } else if (reply->category == kFromClient) {
            readFromClient(reply->xid_base, reply->client_swapped != 0, bytes, length);
        }
    }
    if (!started) {
        started_.set_value(false);
    }
    const std::lock_guard lock(mutex_);
    ended_ = true;
    markerSeen_.notify_all();
}

void RecordInput::readFromServer(const std::uint8_t* bytes, int length) {
    for (int offset = 0; offset + 32 <= length; offset += 32) {
        // Key and button events share one layout.
        xcb_button_press_event_t event;
        std::memcpy(&event, bytes + offset, sizeof event);
        StreamEvent recorded;
        switch (event.response_type & 0x7f) {
            case XCB_KEY_PRESS:
                recorded.kind = StreamEvent::Kind::KeyPress;
                break;
            case XCB_BUTTON_PRESS:
                recorded.kind = StreamEvent::Kind::ButtonPress;
                break;
            case XCB_BUTTON_RELEASE:
                recorded.kind = StreamEvent::Kind::ButtonRelease;
                break;
            default:
                continue;  // key releases: letting go of a key is no new input
        }
        recorded.time = event.time;
        recorded.button = event.detail;
        recorded.rootX = event.root_x;
        recorded.rootY = event.root_y;
        onEvent_(recorded);
    }
}

void RecordInput::readFromClient(std::uint32_t senderBase, bool swapped, const std::uint8_t* bytes,
                                 int length) {
    int offset = 0;
    while (offset + 8 <= length) {
        std::uint32_t time;
        std::memcpy(&time, bytes + offset, sizeof time);
        const RequestBytes request(bytes + offset + 4, swapped);
        const int requestLength = request.card16(2) * 4;
        if (requestLength < 4 || offset + 4 + requestLength > length) {
            return;  // a big request or a cut record: none of ours look like that
        }
        offset += 4 + requestLength;

        StreamEvent recorded;
        recorded.time = time;
        recorded.senderBase = senderBase;
        switch (request.byte(0)) {
            case kNoOperation: {
                if (senderBase != controlBase_) {
                    continue;
                }
                // Our marker: everything recorded before it has been handed on.
                const std::lock_guard lock(mutex_);
                recorded.kind = StreamEvent::Kind::Marker;
                recorded.marker = ++markersSeen_;
                onEvent_(recorded);
                markerSeen_.notify_all();
                continue;
            }
            case kDestroyWindow:
            case kUnmapWindow:
                if (requestLength < 8) {
                    continue;
                }
                recorded.kind = StreamEvent::Kind::WindowRemoval;
                recorded.target = request.card32(4);
                onEvent_(recorded);
                continue;
            case kKillClient:
                if (requestLength < 8 || request.card32(4) == 0) {
                    continue;  // 0 is AllTemporary: no one client
                }
                recorded.kind = StreamEvent::Kind::KillRequest;
                recorded.target = request.card32(4);
                onEvent_(recorded);
                continue;
            case kSendEvent: {
                // destination, event mask, then the 32-byte event.
                if (requestLength < 44 || (request.byte(12) & 0x7f) != XCB_CLIENT_MESSAGE ||
                    request.byte(13) != 32) {
                    continue;
                }
                const xcb_window_t window = request.card32(16);
                const xcb_atom_t type = request.card32(20);
                if (type == wmProtocols_ && request.card32(24) == wmDeleteWindow_) {
                    recorded.kind = StreamEvent::Kind::DeleteRequest;
                } else if (type == netCloseWindow_) {
                    recorded.kind = StreamEvent::Kind::CloseRequest;
                } else {
                    continue;
                }
                recorded.target = window;
                onEvent_(recorded);
                continue;
            }
            default:
                continue;
        }
    }
}

}  // namespace wl::desktop::x11
