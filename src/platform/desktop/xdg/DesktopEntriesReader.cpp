#include "platform/desktop/xdg/DesktopEntriesReader.h"

#include <utility>

namespace wl::desktop::xdg {

DesktopEntriesReader::DesktopEntriesReader(Read read, Landed landed)
    : read_(std::move(read)), landed_(std::move(landed)), thread_([this] { run(); }) {}

DesktopEntriesReader::~DesktopEntriesReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_one();
    thread_.join();
}

void DesktopEntriesReader::readAgain() {
    {
        std::lock_guard lock(mutex_);
        ++askedFor_;
    }
    asked_.notify_one();
}

void DesktopEntriesReader::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        asked_.wait(lock, [this] { return stopping_ || started_ != askedFor_; });
        if (stopping_) {
            return;
        }
        // Every ask up to now is answered by this read; a later one gets a read of its own.
        started_ = askedFor_;
        lock.unlock();
        landed_(std::make_shared<const DesktopEntries>(read_()));
        lock.lock();
    }
}

}  // namespace wl::desktop::xdg
