#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/Subscription.h"
#include "platform/desktop/DesktopRunLoop.h"

namespace wl::desktop {

// The handlers registered for one kind of event, each removable through the Subscription it was
// added with (which may outlive the list), and each called on the main queue: a handler removed
// before its turn comes hears nothing.
template <typename... Args>
class QueuedHandlers {
public:
    using Handler = std::function<void(Args...)>;

    explicit QueuedHandlers(DesktopRunLoop& loop) : loop_(loop) {}

    platform::Subscription add(Handler handler) {
        const std::uint64_t id = nextId_++;
        handlers_->emplace(id, std::make_shared<Handler>(std::move(handler)));
        return platform::Subscription([weak = std::weak_ptr<Handlers>(handlers_), id] {
            if (const auto handlers = weak.lock()) {
                handlers->erase(id);
            }
        });
    }

    // Queues one call of every handler registered now.
    void post(Args... args) {
        for (const auto& [id, handler] : *handlers_) {
            loop_.dispatchAsync([weak = std::weak_ptr<Handler>(handler), args...] {
                if (const auto live = weak.lock()) {
                    (*live)(args...);
                }
            });
        }
    }

    bool empty() const { return handlers_->empty(); }

private:
    using Handlers = std::map<std::uint64_t, std::shared_ptr<Handler>>;
    DesktopRunLoop& loop_;
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    std::uint64_t nextId_ = 1;
};

}  // namespace wl::desktop
