#pragma once

#include <chrono>

namespace wl::test {

// How long a test waits for an event before it calls the wait failed. Never a pause: every wait
// returns as soon as the event is there.
inline constexpr std::chrono::milliseconds kEventTimeout{15000};

class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds within = kEventTimeout)
        : end_(std::chrono::steady_clock::now() + within) {}
    // Milliseconds left for poll(), at least 0.
    int remainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    bool passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace wl::test
