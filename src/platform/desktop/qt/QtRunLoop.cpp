#include "platform/desktop/qt/QtRunLoop.h"

#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace wl::desktop::qt {

namespace {

std::chrono::milliseconds toMilliseconds(double seconds) {
    if (!(seconds > 0)) {  // also NaN
        return std::chrono::milliseconds(0);
    }
    const double ms = std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(std::llround(ms));
}

}  // namespace

// Receives the queued work and the timers' events.
class QtRunLoop::Host final : public QObject {
public:
    explicit Host(QtRunLoop& loop) : loop_(loop) {}

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == loop_.drainTimer_) {
            loop_.fireDrainTimer();
        } else {
            loop_.fireTimer(event->timerId());
        }
    }

private:
    QtRunLoop& loop_;
};

// The loop holds each valid timer; the core may also hold it through the returned handle, so the
// handle can outlive the loop (then `loop_` is null and the Qt timer went with the loop's host).
// A timer is a timer id of the host, not a QTimer: killing an id is immediate, also from inside its
// own tick, where a QTimer could only be deleted later, at the cost of a posted event and further
// turns of the event loop for every timer the core lets go of.
class QtRunLoop::QtTimer final : public platform::Timer,
                                 public std::enable_shared_from_this<QtTimer> {
public:
    QtTimer(QtRunLoop& loop, platform::TimerRepeat repeat, TimerTick tick)
        : loop_(&loop), repeat_(repeat), tick_(std::move(tick)) {}

    ~QtTimer() override { invalidate(); }

    // False when Qt has no timer left to give.
    bool start(std::chrono::milliseconds interval) {
        qtId_ = loop_->host_->startTimer(interval, Qt::CoarseTimer);
        return qtId_ != 0;
    }

    int qtId() const { return qtId_; }

    void invalidate() override {
        if (!valid_) {
            return;
        }
        valid_ = false;
        if (loop_ != nullptr) {
            std::exchange(loop_, nullptr)->forgetTimer(*this);
        }
    }

    bool isValid() const override { return valid_; }

    void detachFromLoop() { loop_ = nullptr; }

    void fire() {
        if (!valid_) {
            return;
        }
        // The tick may invalidate this timer and so drop the loop's reference to it.
        const auto self = shared_from_this();
        if (repeat_ == platform::TimerRepeat::Once) {
            invalidate();
        }
        tick_(*this);
    }

private:
    QtRunLoop* loop_;
    platform::TimerRepeat repeat_;
    TimerTick tick_;
    bool valid_ = true;
    int qtId_ = 0;
};

QtRunLoop::QtRunLoop()
    : mainThread_(std::this_thread::get_id()),
      host_(std::make_unique<Host>(*this)),
      readable_(std::make_shared<ReadableWatches>()) {}

QtRunLoop::~QtRunLoop() {
    for (auto& [key, timer] : timers_) {
        timer->detachFromLoop();
    }
    timers_.clear();
    sources_.clear();
}

std::shared_ptr<platform::Timer> QtRunLoop::scheduleTimer(double intervalSeconds,
                                                          platform::TimerRepeat repeat,
                                                          TimerTick tick) {
    auto timer = std::make_shared<QtTimer>(*this, repeat, std::move(tick));
    if (timer->start(toMilliseconds(intervalSeconds))) {
        timers_.emplace(timer->qtId(), timer);
    } else {
        timer->detachFromLoop();
        timer->invalidate();  // never fires, as a timer invalidated at once
    }
    return timer;
}

void QtRunLoop::forgetTimer(const QtTimer& timer) {
    host_->killTimer(timer.qtId());
    timers_.erase(timer.qtId());
}

void QtRunLoop::fireTimer(int qtId) {
    if (const auto found = timers_.find(qtId); found != timers_.end()) {
        // Kept alive through its tick, which may drop the loop's reference.
        const std::shared_ptr<QtTimer> timer = found->second;
        timer->fire();
    }
}

void QtRunLoop::dispatchAsync(std::function<void()> work) {
    // One queued call drains everything queued until it runs: a rebuild queues work for every
    // application it looks at, and each posted event costs an allocation and a wakeup of the event
    // loop. Qt runs the call in a later turn, never inside the caller.
    bool post = false;
    {
        const std::lock_guard lock(queueMutex_);
        mainQueue_.push_back(std::move(work));
        post = !std::exchange(drainPosted_, true);
    }
    if (post) {
        postDrain();
    }
}

void QtRunLoop::postDrain() {
    if (std::this_thread::get_id() == mainThread_) {
        // On the main thread a zero-interval timer is enough: the loop looks at its timers before
        // it waits, so nothing needs waking. A posted event would write the loop's wakeup
        // descriptor, and once more at the end of the turn when posted from inside one.
        drainTimer_ = host_->startTimer(0);
        if (drainTimer_ != 0) {
            return;
        }
    }
    QMetaObject::invokeMethod(
        host_.get(), [this] { drainMainQueue(); }, Qt::QueuedConnection);
}

void QtRunLoop::fireDrainTimer() {
    host_->killTimer(std::exchange(drainTimer_, 0));
    drainMainQueue();
}

void QtRunLoop::drainMainQueue() {
    // Only what was queued before this turn runs in it; work those items queue waits for the next
    // turn. A long batch yields to the event loop every few milliseconds, so that input is
    // answered while, say, a thousand rows receive their icons, also on a loaded machine, where a
    // slice of CPU takes several times as long.
    constexpr auto kSlice = std::chrono::milliseconds(4);
    std::deque<std::function<void()>> batch;
    {
        const std::lock_guard lock(queueMutex_);
        batch.swap(mainQueue_);
    }
    const auto sliceEnd = std::chrono::steady_clock::now() + kSlice;
    while (!batch.empty()) {
        const std::function<void()> work = std::move(batch.front());
        batch.pop_front();
        work();
        if (!batch.empty() && std::chrono::steady_clock::now() >= sliceEnd) {
            break;
        }
    }
    bool post = false;
    {
        const std::lock_guard lock(queueMutex_);
        // What this turn did not reach goes first, before what was queued meanwhile.
        mainQueue_.insert(mainQueue_.begin(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
        drainPosted_ = !mainQueue_.empty();
        post = drainPosted_;
    }
    if (post) {
        postDrain();
    }
}

void QtRunLoop::addSource(const std::shared_ptr<platform::RunLoopSource>& source) {
    if (source) {
        sources_.emplace(source.get(), source);
    }
}

void QtRunLoop::removeSource(const std::shared_ptr<platform::RunLoopSource>& source) {
    if (source) {
        sources_.erase(source.get());
    }
}

bool QtRunLoop::isOnRunLoop(const platform::RunLoopSource& source) const {
    return sources_.contains(&source);
}

platform::Subscription QtRunLoop::watchReadable(int fd, std::function<void()> onReadable) {
    const ReadableWatches::Id id = readable_->add(fd, std::move(onReadable));
    if (id == 0) {
        return {};
    }
    return platform::Subscription([readable = std::weak_ptr(readable_), id] {
        if (const auto watches = readable.lock()) {
            watches->remove(id);
        }
    });
}

}  // namespace wl::desktop::qt
