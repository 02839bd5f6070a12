#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/sim/SimDesktop.h"

namespace wl::sim::detail {

// Which run-loop modes a timer runs in. The core's timers are all in the default mode; the
// simulated desktop's own delayed events (a slow remote fetch) run in every mode.
enum class TimerMode { Default, Common };

class SimTimer : public platform::Timer {
public:
    SimTimer(double interval, platform::TimerRepeat repeat, platform::RunLoop::TimerTick tick,
             TimerMode mode, std::uint64_t order, double due)
        : interval(interval),
          repeat(repeat),
          tick(std::move(tick)),
          mode(mode),
          order(order),
          due(due) {}
    void invalidate() override { valid = false; }
    bool isValid() const override { return valid; }

    const double interval;
    const platform::TimerRepeat repeat;
    const platform::RunLoop::TimerTick tick;
    const TimerMode mode;
    const std::uint64_t order;  // scheduling order, breaks ties between equal due times
    double due;
    bool valid = true;
};

// The virtual clock, the main queue, timers and sources. Everything but dispatchAsync is for the
// main thread only.
class SimRunLoop : public platform::RunLoop {
public:
    // The shortest interval a timer gets; shorter (or negative) ones are raised to it, so that a
    // zero-interval repeating timer cannot stall the clock.
    static constexpr double kMinimumInterval = 0.0001;

    std::shared_ptr<platform::Timer> scheduleTimer(double intervalSeconds,
                                                   platform::TimerRepeat repeat,
                                                   TimerTick tick) override;
    void dispatchAsync(std::function<void()> work) override;
    void addSource(const std::shared_ptr<platform::RunLoopSource>& source) override;
    void removeSource(const std::shared_ptr<platform::RunLoopSource>& source) override;

    std::shared_ptr<platform::Timer> scheduleTimerInMode(double intervalSeconds,
                                                         platform::TimerRepeat repeat,
                                                         TimerTick tick, TimerMode mode);
    bool hasSource(const platform::RunLoopSource* source) const;

    double now() const { return now_; }
    void advance(double seconds);
    void runUntilIdle();
    void setMenuTracking(MenuTracking tracking);
    std::size_t pendingWork() const;
    std::size_t activeTimers() const;
    std::size_t sources() const { return sources_.size(); }
    // Drops all queued work and timers without running them (the desktop is going away).
    void discardAll();

private:
    bool fireEarliestTimerDueBy(double limit);
    std::shared_ptr<SimTimer> earliestTimerDueBy(double limit) const;
    void fire(const std::shared_ptr<SimTimer>& timer);
    void dropFinishedTimers();

    mutable std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    bool draining_ = false;
    double now_ = 0;
    std::uint64_t nextTimerOrder_ = 0;
    std::vector<std::shared_ptr<SimTimer>> timers_;
    // Keyed by address: every observer's source is added and removed at each rebuild and looked
    // up at every callback, none of which should walk the others.
    std::unordered_map<const platform::RunLoopSource*, std::shared_ptr<platform::RunLoopSource>>
        sources_;
    MenuTracking tracking_ = MenuTracking::Closed;
};

}  // namespace wl::sim::detail
