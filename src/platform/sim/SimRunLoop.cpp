/*
 * Simulates a main run loop on a virtual clock that moves only when advance is called. Time jumps
 * from one due timer to the next, and the work queue is drained after each tick, so a given
 * sequence of calls plays out in a fixed order. While a menu is open, timers in the default mode
 * are held back and fire when it closes. Other threads may queue work through dispatchAsync; the
 * queue has its own mutex, while the clock, timers and sources have none.
 */
#include "platform/sim/SimRunLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wl::sim::detail {

std::shared_ptr<platform::Timer> SimRunLoop::scheduleTimer(double intervalSeconds,
                                                           platform::TimerRepeat repeat,
                                                           TimerTick tick) {
    return scheduleTimerInMode(intervalSeconds, repeat, std::move(tick), TimerMode::Default);
}

std::shared_ptr<platform::Timer> SimRunLoop::scheduleTimerInMode(double intervalSeconds,
                                                                 platform::TimerRepeat repeat,
                                                                 TimerTick tick, TimerMode mode) {
    // NaN compares false everywhere; treat it as the shortest interval too.
    double interval = intervalSeconds >= kMinimumInterval ? intervalSeconds : kMinimumInterval;
    // The first due time counts from the current virtual time: at 10 with an interval of 2 it is
    // 12. The loop shares ownership, so the timer keeps running if the caller drops the result.
    auto timer = std::make_shared<SimTimer>(interval, repeat, std::move(tick), mode,
                                            nextTimerOrder_++, now_ + interval);
    timers_.push_back(timer);
    return timer;
}

void SimRunLoop::dispatchAsync(std::function<void()> work) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(work));
}

void SimRunLoop::addSource(const std::shared_ptr<platform::RunLoopSource>& source) {
    // A null source is ignored, and adding the same source twice keeps one entry, so a single
    // removeSource undoes both.
    if (source) {
        sources_.try_emplace(source.get(), source);
    }
}

void SimRunLoop::removeSource(const std::shared_ptr<platform::RunLoopSource>& source) {
    sources_.erase(source.get());
}

bool SimRunLoop::hasSource(const platform::RunLoopSource* source) const {
    return sources_.contains(source);
}

void SimRunLoop::runUntilIdle() {
    // A drain that is already running finishes the work itself; running it here would execute
    // work inside the work that queued it.
    if (draining_) {
        return;
    }
    draining_ = true;
    // Clears the flag on every way out, including an exception from the work.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{draining_};
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                return;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the queue mutex, so the work can itself call dispatchAsync; what it adds is
        // run by this same loop.
        if (work) {
            work();
        }
    }
}

void SimRunLoop::advance(double seconds) {
    // The clock never runs backwards.
    double end = now_ + (seconds > 0 ? seconds : 0);
    // Drained before the timers are looked at, since queued work may schedule one that falls due
    // within this step.
    runUntilIdle();
    while (fireEarliestTimerDueBy(end)) {
    }
    now_ = end;
    runUntilIdle();
}

void SimRunLoop::setMenuTracking(MenuTracking tracking) {
    tracking_ = tracking;
    if (tracking == MenuTracking::Closed) {
        // Timers held back while the menu was open fire now, late, in their order.
        while (fireEarliestTimerDueBy(now_)) {
        }
        runUntilIdle();
    }
}

std::shared_ptr<SimTimer> SimRunLoop::earliestTimerDueBy(double limit) const {
    std::shared_ptr<SimTimer> earliest;
    for (const auto& timer : timers_) {
        // A held-back timer is skipped, not dropped: the clock may pass its due time, and it stays
        // in the list.
        bool runsNow = tracking_ == MenuTracking::Closed || timer->mode == TimerMode::Common;
        if (!timer->valid || !runsNow || timer->due > limit) {
            continue;
        }
        if (!earliest || timer->due < earliest->due ||
            (timer->due == earliest->due && timer->order < earliest->order)) {
            earliest = timer;
        }
    }
    return earliest;
}

bool SimRunLoop::fireEarliestTimerDueBy(double limit) {
    // This copy of the pointer keeps the timer alive even if its tick empties the list.
    std::shared_ptr<SimTimer> timer = earliestTimerDueBy(limit);
    if (!timer) {
        return false;
    }
    // A late timer must not turn the clock back: due at 3 with the clock at 5, it fires at 5.
    now_ = std::max(now_, timer->due);
    fire(timer);
    // Work queued by the tick runs at the tick's own time, before the next timer is chosen, so it
    // can still invalidate that timer.
    runUntilIdle();
    dropFinishedTimers();
    return true;
}

void SimRunLoop::fire(const std::shared_ptr<SimTimer>& timer) {
    if (timer->repeat == platform::TimerRepeat::Repeating) {
        // A late tick does not catch up on the ticks it missed: the timer keeps its original
        // schedule from the next point of it after now.
        double missed = std::floor((now_ - timer->due) / timer->interval) + 1;
        // With interval 1, due 1 and the clock at 3.5, missed is floor(2.5) + 1 = 3 and the next
        // due time is 4. A punctual tick gives floor(0) + 1 = 1, a single step.
        timer->due += std::max(missed, 1.0) * timer->interval;
        // Rounding can leave the sum at or before now, which would fire the timer again at once;
        // restarting from now ensures progress.
        if (timer->due <= now_) {
            timer->due = now_ + timer->interval;
        }
    }
    if (timer->tick) {
        timer->tick(*timer);
    }
    if (timer->repeat == platform::TimerRepeat::Once) {
        timer->valid = false;
    }
}

void SimRunLoop::dropFinishedTimers() {
    std::erase_if(timers_, [](const auto& timer) { return !timer->valid; });
}

std::size_t SimRunLoop::pendingWork() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

std::size_t SimRunLoop::activeTimers() const {
    // Invalidated timers stay in the list until the next timer fires, so the list's size would
    // count too many.
    return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(),
                                                  [](const auto& timer) { return timer->valid; }));
}

void SimRunLoop::discardAll() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queueMutex_);
        // Swapped out so that the work is destroyed after the mutex is released; a captured
        // object's destructor may queue more work.
        dropped.swap(queue_);
    }
    dropped.clear();
    timers_.clear();
    sources_.clear();
}

}  // namespace wl::sim::detail
