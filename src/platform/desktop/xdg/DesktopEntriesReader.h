#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/xdg/DesktopEntries.h"

namespace wl::desktop::xdg {

// Reads the installed applications on a thread of its own: parsing a thousand desktop entries
// takes a tenth of a second, which the main thread must not wait for. Reads are asked for, never
// lost: one asked while another runs follows it (several such asks give one read), so a change
// made while a read was under way is always seen by a later one. Idle, the thread sleeps.
class DesktopEntriesReader {
public:
    // One read; DesktopEntries::loadFromEnvironment unless a test stands in for it.
    using Read = std::function<DesktopEntries()>;
    // Called on the reader's thread with each finished read.
    using Landed = std::function<void(std::shared_ptr<const DesktopEntries>)>;

    // Starts the thread; the first read starts at once.
    DesktopEntriesReader(Read read, Landed landed);
    // Waits for a read under way to end (it cannot be interrupted); none starts after.
    ~DesktopEntriesReader();
    DesktopEntriesReader(const DesktopEntriesReader&) = delete;
    DesktopEntriesReader& operator=(const DesktopEntriesReader&) = delete;

    // Asks for another read. Any thread.
    void readAgain();

private:
    void run();

    Read read_;
    Landed landed_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::uint64_t askedFor_ = 1;  // the first read is asked for by construction
    std::uint64_t started_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: started once everything it reads is in place
};

}  // namespace wl::desktop::xdg
