#pragma once

#include <functional>
#include <memory>

namespace wl::platform {

enum class TimerRepeat { Once, Repeating };

// A scheduled timer. The run loop holds it until it is invalidated or, for a one-shot timer,
// until it has fired; the core keeps no timer in a field.
class Timer {
public:
    virtual ~Timer() = default;
    // Stops further ticks. Safe to call from inside the timer's own tick and more than once.
    virtual void invalidate() = 0;
    // False once invalidated or once a one-shot timer has fired.
    virtual bool isValid() const = 0;
};

// An event source created by the platform (for example an accessibility observer's). While it is
// on the run loop its callbacks are delivered on the main thread in every mode, also while a menu
// is open; once removed it delivers nothing more, even an event that was already queued.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;
};

// The main thread's run loop and main queue.
class RunLoop {
public:
    virtual ~RunLoop() = default;

    using TimerTick = std::function<void(Timer&)>;
    // Schedules a timer in the default mode (it waits while a menu is being tracked, where the
    // platform has such a mode). The first tick comes one interval from now. Never fails; the
    // returned handle may be dropped, the run loop keeps the timer alive.
    virtual std::shared_ptr<Timer> scheduleTimer(double intervalSeconds, TimerRepeat repeat,
                                                 TimerTick tick) = 0;

    // Queues work on the main queue. It runs on the main thread in a later turn than the caller,
    // never inside it, in the order queued. Callable from any thread. Never fails.
    virtual void dispatchAsync(std::function<void()> work) = 0;

    // Adds a source in the common modes. Adding a source that is already on the loop does nothing.
    virtual void addSource(const std::shared_ptr<RunLoopSource>& source) = 0;
    // Removes a source; removing one that is not on the loop does nothing.
    virtual void removeSource(const std::shared_ptr<RunLoopSource>& source) = 0;
};

}  // namespace wl::platform
