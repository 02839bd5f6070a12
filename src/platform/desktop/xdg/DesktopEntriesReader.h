#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop/xdg/ApplicationDirsWatch.h"
#include "platform/desktop/xdg/DesktopEntries.h"

namespace wl::desktop::xdg {

// Reads the installed applications on a thread of its own: parsing a thousand desktop entries
// takes a tenth of a second, which the main thread must not wait for. Reads are asked for, never
// lost: one asked while another runs follows it (several such asks give one read), so a change
// made while a read was under way is always seen by a later one. The thread also reads again by
// itself when the directories it watches say an entry may have changed. Idle, the thread sleeps.
class DesktopEntriesReader {
public:
    // One read; DesktopEntries::loadFromEnvironment unless a test stands in for it.
    using Read = std::function<DesktopEntries()>;
    // Called on the reader's thread with each finished read.
    using Landed = std::function<void(std::shared_ptr<const DesktopEntries>)>;

    // Starts the thread; the first read starts at once. `watched`: the applications directories
    // whose changes start a read (ApplicationDirsWatch), watched anew before each read.
    DesktopEntriesReader(Read read, Landed landed, std::vector<std::filesystem::path> watched = {});
    // Waits for a read under way to end (it cannot be interrupted); none starts after.
    ~DesktopEntriesReader();
    DesktopEntriesReader(const DesktopEntriesReader&) = delete;
    DesktopEntriesReader& operator=(const DesktopEntriesReader&) = delete;

    // Asks for another read. Any thread.
    void readAgain();

private:
    void run();
    // Sleeps until a read is asked for, a watched directory reports a change, or the reader stops.
    void waitForWork();

    Read read_;
    Landed landed_;
    std::vector<std::filesystem::path> watchedDirs_;
    ApplicationDirsWatch watch_;  // the reader's thread's alone
    int wakeup_ = -1;             // an eventfd: an ask, or the stop
    std::mutex mutex_;
    std::uint64_t askedFor_ = 1;  // the first read is asked for by construction
    std::uint64_t started_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: started once everything it reads is in place
};

}  // namespace wl::desktop::xdg
