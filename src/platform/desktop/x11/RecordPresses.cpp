#include "platform/desktop/x11/RecordPresses.h"

#include <sys/socket.h>
#include <xcb/record.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

constexpr std::uint8_t kFromServer = 0;
constexpr std::uint8_t kFromClient = 1;
constexpr std::uint8_t kNoOperation = 127;
constexpr std::uint8_t kEndOfData = 5;
constexpr std::uint8_t kLeftButton = 1;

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

}  // namespace

std::unique_ptr<RecordPresses> RecordPresses::start(PressSink onPress) {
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
    // Core button presses as the server processes them (from every device, XTEST included), and
    // the control connection's NoOperation requests, which mark how far the stream has come.
    const std::uint32_t context = xcb_generate_id(control);
    xcb_record_range_t range{};
    range.device_events.first = XCB_BUTTON_PRESS;
    range.device_events.last = XCB_BUTTON_PRESS;
    range.core_requests.first = kNoOperation;
    range.core_requests.last = kNoOperation;
    const xcb_record_client_spec_t clients = xcb_get_setup(control)->resource_id_base;
    XcbPtr<xcb_generic_error_t> error{xcb_request_check(
        control, xcb_record_create_context_checked(control, context, 0, 1, 1, &clients, &range))};
    if (error) {
        xcb_disconnect(data);
        xcb_disconnect(control);
        return nullptr;
    }
    auto presses = std::unique_ptr<RecordPresses>(
        new RecordPresses(control, data, context, std::move(onPress)));
    // Installed means recording: a press right after this returns must not be missed. The server
    // answers the enabling at once; the bound only guards against one that never does.
    if (presses->recording_.wait_for(std::chrono::seconds(2)) != std::future_status::ready ||
        !presses->recording_.get()) {
        return nullptr;
    }
    return presses;
}

RecordPresses::RecordPresses(xcb_connection_t* control, xcb_connection_t* data,
                             std::uint32_t context, PressSink onPress)
    : control_(control), data_(data), context_(context), onPress_(std::move(onPress)) {
    recording_ = started_.get_future();
    thread_ = std::thread([this] { record(); });
}

RecordPresses::~RecordPresses() {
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

bool RecordPresses::catchUp(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    const std::uint64_t marker = ++markersSent_;
    // Any request sent now is processed after every event this process has read so far; its
    // record follows the records of all presses before those events.
    xcb_no_operation(control_);
    // The server hands recorded data on when it flushes its output, which a NoOperation alone
    // never causes; a request with a reply does.
    xcb_discard_reply(control_, xcb_get_input_focus(control_).sequence);
    xcb_flush(control_);
    return markerSeen_.wait_for(lock, bound, [&] { return markersSeen_ >= marker || ended_; }) &&
           markersSeen_ >= marker;
}

void RecordPresses::record() {
    const auto cookie = xcb_record_enable_context(data_, context_);
    bool started = false;
    // One reply per batch of recorded events, until the context is disabled.
    while (XcbPtr<xcb_record_enable_context_reply_t> reply{
        xcb_record_enable_context_reply(data_, cookie, nullptr)}) {
        if (!started) {
            started = true;
            started_.set_value(true);
        }
        if (reply->category == kEndOfData) {
            break;
        }
        if (reply->category == kFromClient) {
            // Our marker: every press recorded before it has been handed on.
            const std::lock_guard lock(mutex_);
            ++markersSeen_;
            markerSeen_.notify_all();
            continue;
        }
        if (reply->category != kFromServer) {
            continue;
        }
        const std::uint8_t* bytes = xcb_record_enable_context_data(reply.get());
        const int length = xcb_record_enable_context_data_length(reply.get());
        for (int offset = 0; offset + 32 <= length; offset += 32) {
            xcb_button_press_event_t event;
            std::memcpy(&event, bytes + offset, sizeof event);
            if ((event.response_type & 0x7f) == XCB_BUTTON_PRESS && event.detail == kLeftButton) {
                onPress_(Press{event.root_x, event.root_y});
            }
        }
    }
    if (!started) {
        started_.set_value(false);
    }
    const std::lock_guard lock(mutex_);
    ended_ = true;
    markerSeen_.notify_all();
}

}  // namespace wl::desktop::x11
