#include "platform/desktop/xdg/DesktopEntriesReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace wl::desktop::xdg {

namespace {

// Without an eventfd (the process is out of descriptors) an ask is still seen, at the next look.
constexpr int kLookWithoutWakeupMs = 100;

}  // namespace

DesktopEntriesReader::DesktopEntriesReader(Read read, Landed landed,
                                           std::vector<std::filesystem::path> watched)
    : read_(std::move(read)),
      landed_(std::move(landed)),
      watchedDirs_(std::move(watched)),
      wakeup_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { run(); }) {}

DesktopEntriesReader::~DesktopEntriesReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (wakeup_ >= 0) {
        ::eventfd_write(wakeup_, 1);
    }
    thread_.join();
    if (wakeup_ >= 0) {
        ::close(wakeup_);
    }
}

void DesktopEntriesReader::readAgain() {
    {
        std::lock_guard lock(mutex_);
        ++askedFor_;
    }
    if (wakeup_ >= 0) {
        ::eventfd_write(wakeup_, 1);
    }
}

void DesktopEntriesReader::run() {
    while (true) {
        bool readNow = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (started_ != askedFor_) {
                // Every ask up to now is answered by this read; a later one gets a read of its own.
                started_ = askedFor_;
                readNow = true;
            }
        }
        if (!readNow) {
            waitForWork();
            continue;
        }
        // Watched before the read, so that a change made during it starts another.
        watch_.watch(watchedDirs_);
        landed_(std::make_shared<const DesktopEntries>(read_()));
    }
}

void DesktopEntriesReader::waitForWork() {
    std::array<pollfd, 2> watched{{{wakeup_, POLLIN, 0}, {watch_.descriptor(), POLLIN, 0}}};
    ::poll(watched.data(), watched.size(), wakeup_ >= 0 ? -1 : kLookWithoutWakeupMs);
    if ((watched[0].revents & POLLIN) != 0) {
        eventfd_t count = 0;
        ::eventfd_read(wakeup_, &count);
    }
    if ((watched[1].revents & POLLIN) != 0 && watch_.takeChanges()) {
        std::lock_guard lock(mutex_);
        ++askedFor_;
    }
}

}  // namespace wl::desktop::xdg
