#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Subscription.h"

namespace wl::sim::detail {

// Registered handlers of one kind of event, each removable through the Subscription it was added
// with. A subscription that outlives the list cancels into nothing.
template <typename... Args>
class HandlerList {
public:
    using Handler = std::function<void(Args...)>;

    platform::Subscription add(Handler handler) {
        std::uint64_t id = nextId_++;
        handlers_.emplace(id, std::make_shared<Handler>(std::move(handler)));
        std::weak_ptr<int> alive = alive_;
        return platform::Subscription([this, alive, id] {
            if (alive.lock()) {
                handlers_.erase(id);
            }
        });
    }

    // Calls every handler registered now; one removed by an earlier handler of the same call is
    // skipped, and a handler removing itself stays alive until it returns.
    void callAll(const Args&... args) {
        std::vector<std::uint64_t> ids;
        for (const auto& entry : handlers_) {
            ids.push_back(entry.first);
        }
        for (std::uint64_t id : ids) {
            auto found = handlers_.find(id);
            if (found == handlers_.end()) {
                continue;
            }
            std::shared_ptr<Handler> handler = found->second;
            (*handler)(args...);
        }
    }

    std::size_t size() const { return handlers_.size(); }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::shared_ptr<Handler>> handlers_;
};

}  // namespace wl::sim::detail
