#pragma once

#include <functional>
#include <utility>

namespace wl::platform {

// The removal half of a registration (notification observer, event monitor, screen watcher).
// Destroying or cancelling it removes the registration; it is move-only so that each
// registration has exactly one owner and one removal.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : remove_(std::move(remove)) {}
    Subscription(Subscription&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto remove = std::exchange(remove_, {})) {
            remove();
        }
    }
    bool isActive() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

}  // namespace wl::platform
