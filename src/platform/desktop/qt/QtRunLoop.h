#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/qt/ReadableWatches.h"

class QObject;

namespace wl::desktop::qt {

// The main thread's run loop on Qt's event loop. Timers are timer ids of one object; main-queue
// work waits in a queue of our own that one drain empties (started by a zero-interval timer when
// work is queued on the main thread, by a queued invocation from other threads), so items run in
// the order queued and never inside the caller; file
// descriptors are watched together through one epoll set. Qt has no run-loop modes: timers and
// sources fire always, also while a menu is open. Construct and destroy it on the main thread, with
// the QCoreApplication alive.
class QtRunLoop final : public DesktopRunLoop {
public:
    QtRunLoop();
    ~QtRunLoop() override;
    QtRunLoop(const QtRunLoop&) = delete;
    QtRunLoop& operator=(const QtRunLoop&) = delete;

    std::shared_ptr<platform::Timer> scheduleTimer(double intervalSeconds,
                                                   platform::TimerRepeat repeat,
                                                   TimerTick tick) override;
    void dispatchAsync(std::function<void()> work) override;
    void addSource(const std::shared_ptr<platform::RunLoopSource>& source) override;
    void removeSource(const std::shared_ptr<platform::RunLoopSource>& source) override;

    bool isOnRunLoop(const platform::RunLoopSource& source) const override;
    platform::Subscription watchReadable(int fd, std::function<void()> onReadable) override;

    // For tests and benchmarks: timers scheduled and still valid, sources on the loop.
    std::size_t activeTimerCount() const { return timers_.size(); }
    std::size_t sourceCount() const { return sources_.size(); }

private:
    class QtTimer;
    class Host;
    friend class QtTimer;
    void forgetTimer(const QtTimer& timer);
    void fireTimer(int qtId);
    void postDrain();
    void fireDrainTimer();
    void drainMainQueue();

    std::thread::id mainThread_;
    // Runs the timers and receives the queued work.
    std::unique_ptr<Host> host_;
    std::map<int, std::shared_ptr<QtTimer>> timers_;  // by Qt's timer id
    std::map<const platform::RunLoopSource*, std::shared_ptr<platform::RunLoopSource>> sources_;
    // Shared with the watches' subscriptions, which may outlive the loop.
    std::shared_ptr<ReadableWatches> readable_;
    // Filled from any thread, drained on the main thread.
    std::mutex queueMutex_;
    std::deque<std::function<void()>> mainQueue_;
    bool drainPosted_ = false;
    int drainTimer_ = 0;  // the zero-interval timer that drains the queue, main thread only
};

}  // namespace wl::desktop::qt
