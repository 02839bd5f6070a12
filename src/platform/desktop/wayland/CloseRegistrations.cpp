#include "platform/desktop/wayland/CloseRegistrations.h"

#include <utility>
#include <vector>

#include "platform/desktop/wayland/WaylandObserver.h"

namespace wl::desktop::wayland {

void CloseRegistrations::add(WindowId window, const std::shared_ptr<WaylandObserver>& observer,
                             const platform::ElementRef& button, void* context) {
    registrations_.emplace(window, Registration{observer.get(), observer, button, context});
}

void CloseRegistrations::removeAllOf(const WaylandObserver* observer) {
    std::erase_if(registrations_,
                  [observer](const auto& entry) { return entry.second.owner == observer; });
}

void CloseRegistrations::windowGone(WindowId window, Cause cause) {
    live_.erase(window);
    const auto [first, last] = registrations_.equal_range(window);
    std::vector<Registration> due;
    if (cause == Cause::Click) {
        for (auto it = first; it != last; ++it) {
            due.push_back(it->second);
        }
    }
    // That window is gone for good: nothing can fire for it again.
    registrations_.erase(first, last);
    for (Registration& registration : due) {
        loop_.dispatchAsync([&loop = loop_, registration = std::move(registration)] {
            // Decided at delivery: a source taken off the loop after the close was seen, or an
            // observer dropped meanwhile, delivers nothing.
            const auto observer = registration.observer.lock();
            if (observer && loop.isOnRunLoop(*observer->runLoopSource())) {
                observer->deliver(registration.button, registration.context);
            }
        });
    }
}

}  // namespace wl::desktop::wayland
