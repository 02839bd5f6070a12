#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace wl::desktop::qt {

// Every file descriptor the main thread watches, gathered in one epoll set that the event loop
// watches as a single descriptor. Each process Wickerlane follows has a pidfd: watched one by one,
// every turn of the event loop would poll them all. Level-triggered, like a socket notifier.
// Main thread only.
class ReadableWatches {
public:
    ReadableWatches();
    ~ReadableWatches();
    ReadableWatches(const ReadableWatches&) = delete;
    ReadableWatches& operator=(const ReadableWatches&) = delete;

    using Id = std::uint64_t;
    // Starts calling `onReadable` while `fd` has data; 0 when the fd cannot be watched.
    Id add(int fd, std::function<void()> onReadable);
    // Stops the watch; call before the fd is closed. Safe from inside a callback, for any watch.
    void remove(Id id);

private:
    void dispatchReady();

    struct Watch {
        int fd;
        std::function<void()> onReadable;
    };
    int epoll_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unordered_map<Id, std::shared_ptr<Watch>> watches_;
    Id nextId_ = 1;
};

}  // namespace wl::desktop::qt
