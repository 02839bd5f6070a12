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

namespace wl::desktop::x11 {

// Every left-button press the X server processes, with the exact root position carried by the
// event itself, from the RECORD extension. RECORD's data connection blocks while recording, so it
// runs on a thread of its own; `onPress` is called on that thread and must only hand the press on.
class RecordPresses {
public:
    struct Press {
        std::int16_t rootX = 0;
        std::int16_t rootY = 0;
    };
    using PressSink = std::function<void(const Press&)>;

    // Starts recording and returns once the server records; null when the X server offers no
    // usable RECORD.
    static std::unique_ptr<RecordPresses> start(PressSink onPress);
    // Stops recording and joins the thread.
    ~RecordPresses();

    // Main thread: returns once every press the server processed before the events this process
    // has read so far has been handed to `onPress` (so work it queued comes first). False when the
    // recording does not answer within `bound` or has ended.
    bool catchUp(std::chrono::milliseconds bound);
    RecordPresses(const RecordPresses&) = delete;
    RecordPresses& operator=(const RecordPresses&) = delete;

private:
    RecordPresses(xcb_connection_t* control, xcb_connection_t* data, std::uint32_t context,
                  PressSink onPress);
    void record();

    xcb_connection_t* control_;
    xcb_connection_t* data_;
    std::uint32_t context_;
    PressSink onPress_;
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
