#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "support/Deadline.h"

namespace wl::test {

// Work handed over from other threads, run on the test's own thread while it waits: the caller
// thread of a component that reports back through a queue of the caller's.
class WorkQueue {
public:
    using Work = std::function<void()>;

    // What the component is given to hand work over; callable from any thread.
    std::function<void(Work)> poster() {
        return [this](Work work) {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(work));
            ready_.notify_one();
        };
    }

    // Runs handed-over work until `done` holds; false when the deadline passes first.
    bool runUntil(const std::function<bool()>& done, const Deadline& deadline = Deadline()) {
        while (!done()) {
            Work work;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_for(lock, std::chrono::milliseconds(deadline.remainingMs()),
                                     [this] { return !work_.empty(); })) {
                    return false;
                }
                work = std::move(work_.front());
                work_.pop_front();
            }
            work();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Work> work_;
};

}  // namespace wl::test
