#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/x11/StreamEvent.h"

namespace wl::desktop::x11 {

// The X server's own ordered record, from the RECORD extension: every key press and every button
// press and release (with the exact root position the event carries), and every request that asks
// a client to close (WM_DELETE_WINDOW messages, _NET_CLOSE_WINDOW, KillClient), in the order the
// server processed them, with the server's time. RECORD's data connection blocks while recording,
// so it runs on a thread of its own; `onEvent` is called on that thread and must only hand the
// event on.
class RecordInput {
public:
    using StreamSink = std::function<void(const StreamEvent&)>;

    // Starts recording and returns once the server records; null when the X server offers no
    // usable RECORD.
    static std::unique_ptr<RecordInput> start(StreamSink onEvent);
    // Stops recording and joins the thread.
    ~RecordInput();
    RecordInput(const RecordInput&) = delete;
    RecordInput& operator=(const RecordInput&) = delete;

    // Main thread: puts a marker into the stream and returns once the marker has been handed to
    // `onEvent`, after everything the server processed before the events this process has read so
    // far. The marker's id; 0 when the recording did not answer within `bound` or has ended.
    std::uint64_t mark(std::chrono::milliseconds bound);

private:
    RecordInput(xcb_connection_t* control, xcb_connection_t* data, std::uint32_t context,
                StreamSink onEvent);
    void record();
    void readFromClient(std::uint32_t senderBase, bool swapped, const std::uint8_t* bytes,
                        int length);
    void readFromServer(const std::uint8_t* bytes, int length);

    xcb_connection_t* control_;
    xcb_connection_t* data_;
    std::uint32_t context_;
    std::uint32_t controlBase_;
    xcb_atom_t wmProtocols_ = XCB_NONE;
    xcb_atom_t wmDeleteWindow_ = XCB_NONE;
    xcb_atom_t netCloseWindow_ = XCB_NONE;
    StreamSink onEvent_;
    std::mutex mutex_;
    std::condition_variable markerSeen_;
    std::uint64_t markersSent_ = 0;
    std::uint64_t markersSeen_ = 0;
    bool ended_ = false;
    std::promise<bool> started_;
    std::future<bool> recording_;
    std::thread thread_;
};

}  // namespace wl::desktop::x11
