#include "platform/desktop/qt/QtRunLoop.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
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

// The loop holds each valid timer; the core may also hold it through the returned handle, so the
// handle can outlive the loop (then `loop_` is null and the QTimer is gone with the loop's host).
class QtRunLoop::QtTimer final : public platform::Timer,
                                 public std::enable_shared_from_this<QtTimer> {
public:
    QtTimer(QtRunLoop& loop, platform::TimerRepeat repeat, TimerTick tick)
        : loop_(&loop), repeat_(repeat), tick_(std::move(tick)) {}

    ~QtTimer() override {
        // Never delete a QTimer from inside its own timeout signal: let the loop do it.
        if (timer_) {
            timer_->stop();
            timer_->disconnect();
            timer_->deleteLater();
        }
    }

    void start(QObject* host, std::chrono::milliseconds interval) {
        timer_ = new QTimer(host);
        timer_->setSingleShot(repeat_ == platform::TimerRepeat::Once);
        timer_->setInterval(interval);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { fire(); });
        timer_->start();
    }

    void invalidate() override {
        if (!valid_) {
            return;
        }
        valid_ = false;
        if (timer_) {
            timer_->stop();
        }
        if (loop_ != nullptr) {
            std::exchange(loop_, nullptr)->forgetTimer(this);
        }
    }

    bool isValid() const override { return valid_; }

    void detachFromLoop() { loop_ = nullptr; }

private:
    void fire() {
        if (!valid_) {
            return;
        }
        // The tick may invalidate this timer and so drop the loop's reference to it.
        const auto self = shared_from_this();
        if (repeat_ == platform::TimerRepeat::Once) {
            valid_ = false;
        }
        tick_(*this);
        if (repeat_ == platform::TimerRepeat::Once && loop_ != nullptr) {
            std::exchange(loop_, nullptr)->forgetTimer(this);
        }
    }

    QtRunLoop* loop_;
    platform::TimerRepeat repeat_;
    TimerTick tick_;
    bool valid_ = true;
    QPointer<QTimer> timer_;
};

QtRunLoop::QtRunLoop()
    : host_(std::make_unique<QObject>()), readable_(std::make_shared<ReadableWatches>()) {}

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
    timers_.emplace(timer.get(), timer);
    timer->start(host_.get(), toMilliseconds(intervalSeconds));
    return timer;
}

void QtRunLoop::forgetTimer(const QtTimer* timer) {
    timers_.erase(timer);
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
    QMetaObject::invokeMethod(
        host_.get(), [this] { drainMainQueue(); }, Qt::QueuedConnection);
}

void QtRunLoop::drainMainQueue() {
    // Only what was queued before this turn runs in it; work those items queue waits for the next
    // turn. A long batch yields to the event loop now and then, so that input is answered while,
    // say, a thousand rows receive their icons.
    constexpr auto kSlice = std::chrono::milliseconds(10);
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
