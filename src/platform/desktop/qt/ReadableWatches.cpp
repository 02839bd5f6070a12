/*
 * Multiplexes many file descriptors through one epoll descriptor and a single Qt notifier. add
 * registers a descriptor under a new id, the notifier fires when any of them is ready, and
 * dispatchReady maps the reported ids back to callbacks.
 */
#include "platform/desktop/qt/ReadableWatches.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>

namespace wl::desktop::qt {

ReadableWatches::ReadableWatches() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { dispatchReady(); });
    }
}

ReadableWatches::~ReadableWatches() {
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    if (epoll_ >= 0) {
        ::close(epoll_);
    }
}

ReadableWatches::Id ReadableWatches::add(int fd, std::function<void()> onReadable) {
    if (epoll_ < 0 || fd < 0) {
        return 0;
    }
    // Ids start at 1 and are not reused, so 0 can mean failure and a stale event cannot reach a
    // newer watch on the same fd number.
    const Id id = nextId_++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = id;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        return 0;
    }
    watches_.emplace(id, std::make_shared<Watch>(Watch{fd, std::move(onReadable)}));
    return id;
}

void ReadableWatches::remove(Id id) {
    const auto found = watches_.find(id);
    if (found == watches_.end()) {
        return;
    }
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, found->second->fd, nullptr);
    watches_.erase(found);
}

void ReadableWatches::dispatchReady() {
    std::array<epoll_event, 32> ready{};
    // Timeout 0 returns at once. Descriptors beyond the 32 taken here stay ready and are reported
    // in a later turn; an error gives -1 and skips the loop.
    const int count = ::epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), 0);
    for (int i = 0; i < count; ++i) {
        // A callback may have removed a watch whose event is still in the list.
        const auto found = watches_.find(ready[static_cast<std::size_t>(i)].data.u64);
        if (found == watches_.end()) {
            continue;
        }
        // This copy keeps the callback alive while it runs, even if it removes its own watch.
        const std::shared_ptr<Watch> watch = found->second;
        watch->onReadable();
    }
}

}  // namespace wl::desktop::qt
