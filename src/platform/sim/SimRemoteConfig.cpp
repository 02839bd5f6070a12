/*
 * Plays a remote configuration service whose answers are set by hand. Values pass through three
 * stages: setValue edits the served set, a successful fetch copies it and stores the copy as
 * fetched when its completion is delivered, and activate makes the fetched set the one that
 * lookups read. Completions run on a worker thread or on the run loop's main queue, optionally
 * after a delay on the virtual clock. One mutex guards the shared state, and it is not held while
 * a caller's completion runs.
 */
#include "platform/sim/SimRemoteConfig.h"

#include <utility>

namespace wl::sim::detail {

// Destroying a std::thread that is still joinable ends the process, and the workers use this
// object's mutex, so they are joined first.
SimRemoteConfig::~SimRemoteConfig() {
    waitForCompletions();
}

void SimRemoteConfig::configure() {
    std::lock_guard lock(mutex_);
    ++configureCount_;
}

// The interval is only recorded for minimumFetchInterval(); fetch does not consult it.
void SimRemoteConfig::setMinimumFetchInterval(double seconds) {
    std::lock_guard lock(mutex_);
    minimumFetchInterval_ = seconds;
}

void SimRemoteConfig::fetch(FetchCompletion completion) {
    std::lock_guard lock(mutex_);
    ++fetchCount_;
    auto status =
        fails_ ? platform::RemoteFetchStatus::Failure : platform::RemoteFetchStatus::Success;
    std::optional<platform::RemoteError> error;
    // A failure set without a description reaches the completion as Failure with no error.
    if (fails_ && failureDescription_) {
        error = platform::RemoteError{*failureDescription_};
    }
    std::optional<Values> values;
    // Left empty on failure, so a failed fetch keeps the values of an earlier successful one.
    if (!fails_) {
        values = served_;
    }
    complete(
        [this, completion = std::move(completion), status, error, values] {
            // The lock ends with this block, before the completion is called. The mutex is not
            // recursive, so a completion that calls activate or stringValue would otherwise
            // deadlock.
            if (values) {
                std::lock_guard valuesLock(mutex_);
                fetched_ = values;
            }
            if (completion) {
                completion(status, error);
            }
        },
        delay_);
}

void SimRemoteConfig::activate(ActivateCompletion completion) {
    std::lock_guard lock(mutex_);
    bool changed = false;
    // The switch to the fetched values happens during the call, not in the completion. With
    // nothing fetched, or the same set activated twice, changed stays false.
    if (fetched_) {
        changed = *fetched_ != current_;
        current_ = *fetched_;
    }
    complete(
        [completion = std::move(completion), changed] {
            if (completion) {
                completion(changed, std::nullopt);
            }
        },
        0);
}

// Called with mutex_ held.
void SimRemoteConfig::complete(std::function<void()> completion, double delay) {
    if (delay > 0) {
        // The clock is the main thread's: a delayed completion starts when the clock passes it,
        // whether or not a menu is open.
        runLoop_.scheduleTimerInMode(
            delay, platform::TimerRepeat::Once,
            [this, completion = std::move(completion), thread = thread_](platform::Timer&) {
                // The timer fires after complete() has returned and released the mutex, so it is
                // taken again for deliver.
                std::lock_guard lock(mutex_);
                deliver(completion, thread);
            },
            TimerMode::Common);
        return;
    }
    deliver(std::move(completion), thread_);
}

// Called with mutex_ held. A worker's completion locks mutex_ itself when it stores fetched
// values; it gets there once the caller has let go.
void SimRemoteConfig::deliver(std::function<void()> completion, CompletionThread thread) {
    if (thread == CompletionThread::Main) {
        runLoop_.dispatchAsync(std::move(completion));
        return;
    }
    workers_.emplace_back(std::move(completion));
}

std::string SimRemoteConfig::stringValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = current_.find(key);
    return found == current_.end() ? std::string() : found->second;
}

// A missing key and text that is not valid JSON both give a discarded value, without an exception;
// callers test is_discarded().
nlohmann::json SimRemoteConfig::jsonValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = current_.find(key);
    if (found == current_.end()) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return nlohmann::json::parse(found->second, nullptr, false);
}

void SimRemoteConfig::setFailure(std::optional<std::string> errorDescription) {
    std::lock_guard lock(mutex_);
    fails_ = true;
    failureDescription_ = std::move(errorDescription);
}

void SimRemoteConfig::setSuccess() {
    std::lock_guard lock(mutex_);
    fails_ = false;
    failureDescription_.reset();
}

// Passing nullopt removes the key. Either way lookups change only after another fetch and
// activate.
void SimRemoteConfig::setValue(const std::string& key, std::optional<std::string> rawValue) {
    std::lock_guard lock(mutex_);
    if (rawValue) {
        served_[key] = std::move(*rawValue);
    } else {
        served_.erase(key);
    }
}

void SimRemoteConfig::setCompletionThread(CompletionThread thread) {
    std::lock_guard lock(mutex_);
    thread_ = thread;
}

void SimRemoteConfig::setDelay(double seconds) {
    std::lock_guard lock(mutex_);
    delay_ = seconds;
}

// Repeats until no worker is left, because a completion may start another one. Must not be called
// from a worker's completion, since a thread cannot join itself. Completions on the main queue or
// behind a delay are not waited for.
void SimRemoteConfig::waitForCompletions() {
    for (;;) {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex_);
            running.swap(workers_);
        }
        if (running.empty()) {
            return;
        }
        // Joined without the mutex, which a worker may need in order to finish.
        for (auto& worker : running) {
            worker.join();
        }
    }
}

int SimRemoteConfig::fetchCount() const {
    std::lock_guard lock(mutex_);
    return fetchCount_;
}

int SimRemoteConfig::configureCount() const {
    std::lock_guard lock(mutex_);
    return configureCount_;
}

std::optional<double> SimRemoteConfig::minimumFetchInterval() const {
    std::lock_guard lock(mutex_);
    return minimumFetchInterval_;
}

}  // namespace wl::sim::detail
