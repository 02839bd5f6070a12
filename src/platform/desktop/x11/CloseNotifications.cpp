#include "platform/desktop/x11/CloseNotifications.h"

#include <utility>
#include <vector>

#include "platform/desktop/x11/X11Observer.h"

namespace wl::desktop::x11 {

CloseNotifications::CloseNotifications(DesktopRunLoop& loop,
                                       std::function<void()> catchUpWithPresses)
    : loop_(loop), catchUpWithPresses_(std::move(catchUpWithPresses)) {}

void CloseNotifications::add(std::uint64_t windowInstance,
                             const std::shared_ptr<X11Observer>& observer,
                             const platform::ElementRef& button, void* context) {
    registrations_.emplace(windowInstance, Registration{observer.get(), observer, button, context});
}

void CloseNotifications::removeAllOf(const X11Observer* observer) {
    std::erase_if(registrations_,
                  [observer](const auto& entry) { return entry.second.owner == observer; });
}

void CloseNotifications::windowsManaged(const std::vector<const ManagedWindow*>& windows) {
    for (const ManagedWindow* window : windows) {
        live_.insert(window->instance);
    }
}

void CloseNotifications::windowWithdrawn(const ManagedWindow& window) {
    live_.erase(window.instance);
    const auto [first, last] = registrations_.equal_range(window.instance);
    std::vector<Registration> due;
    for (auto it = first; it != last; ++it) {
        due.push_back(it->second);
    }
    // That window instance is gone for good: nothing can fire for it again.
    registrations_.erase(first, last);
    if (!due.empty() && catchUpWithPresses_) {
        // The close is judged against the last press; the press that closed it must be in.
        catchUpWithPresses_();
    }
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

}  // namespace wl::desktop::x11
