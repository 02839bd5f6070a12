#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Subscription.h"

namespace wl::platform {

// The handlers registered for one kind of event: the other half of a Subscription. Each handler is
// removed through the Subscription it was added with; a subscription that outlives the list
// cancels into nothing.
template <typename... Args>
class HandlerList {
public:
    using Handler = std::function<void(Args...)>;

    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;

    Subscription add(Handler handler) {
        const std::uint64_t id = nextId_++;
        handlers_.emplace(id, std::make_shared<const Handler>(std::move(handler)));
        return Subscription([this, alive = std::weak_ptr<const bool>(alive_), id] {
            if (alive.lock()) {
                handlers_.erase(id);
            }
        });
    }

    // Calls every handler registered now, in the order added. One removed by an earlier handler
    // of the same call is skipped; a handler that removes itself stays alive until it returns.
    void callAll(const Args&... args) {
        for (const auto& weak : snapshot()) {
            if (const auto handler = weak.lock()) {
                (*handler)(args...);
            }
        }
    }

    // The handlers registered now, in the order added, held weakly: for a delivery that happens
    // later, which a handler removed in the meantime does not hear.
    std::vector<std::weak_ptr<const Handler>> snapshot() const {
        std::vector<std::weak_ptr<const Handler>> handlers;
        handlers.reserve(handlers_.size());
        for (const auto& entry : handlers_) {
            handlers.push_back(entry.second);
        }
        return handlers;
    }

    // Removes every handler; their subscriptions then cancel into nothing.
    void clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }

private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::shared_ptr<const Handler>> handlers_;
};

}  // namespace wl::platform
