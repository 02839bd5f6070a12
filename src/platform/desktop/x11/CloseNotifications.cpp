#include "platform/desktop/x11/CloseNotifications.h"

#include <iterator>
#include <utility>
#include <vector>

#include "platform/desktop/x11/X11Observer.h"

namespace wl::desktop::x11 {

CloseNotifications::CloseNotifications(DesktopRunLoop& loop, InputTimeline& timeline,
                                       Connection& connection, ManagedWindows& windows)
    : loop_(loop), timeline_(timeline), connection_(connection), windows_(windows) {}

void CloseNotifications::add(std::uint64_t windowInstance,
                             const std::shared_ptr<X11Observer>& observer,
                             const platform::ElementRef& button, void* context,
                             CloseEvidence evidence) {
    registrations_.emplace(windowInstance,
                           Registration{observer.get(), observer, button, context, evidence});
}

void CloseNotifications::removeAllOf(const X11Observer* observer,
                                     std::span<const std::uint64_t> windowInstances) {
    // By instance, not over every registration: a rebuild drops every observer at once.
    for (const std::uint64_t instance : windowInstances) {
        auto [it, last] = registrations_.equal_range(instance);
        while (it != last) {
            it = it->second.owner == observer ? registrations_.erase(it) : std::next(it);
        }
    }
}

void CloseNotifications::windowsManaged(const std::vector<const ManagedWindow*>& windows) {
    for (const ManagedWindow* window : windows) {
        live_.insert(window->instance);
    }
}

DepartedWindow CloseNotifications::departureOf(const ManagedWindow& window) const {
    const std::uint32_t mask = connection_.resourceIdMask();
    const xcb_window_t windowManager = windows_.windowManagerWindow();
    return DepartedWindow{
        .id = window.id,
        .clientBase = window.id & ~mask,
        .windowManagerBase = windowManager != XCB_NONE ? windowManager & ~mask : 0,
        .resourceMask = mask,
        .goneBy = 0};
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
    if (due.empty()) {
        return;
    }
    // Without RECORD nothing shows what the window manager did: the click and the time must do.
    const bool seesRequests = timeline_.seesCloseRequests();
    timeline_.whenCaughtUp(
        [&loop = loop_, due = std::move(due), departed = departureOf(window), seesRequests](
            std::span<const StreamEvent> history, std::uint32_t now) mutable {
            departed.goneBy = now;
            for (const Registration& registration : due) {
                const CloseEvidence evidence =
                    seesRequests ? registration.evidence : CloseEvidence::WindowGone;
                if (!closedByLeftClick(history, departed, evidence, kCloseByButtonBounds)) {
                    continue;
                }
                // Decided at delivery: a source taken off the loop after the close was seen, or an
                // observer dropped meanwhile, delivers nothing.
                const auto observer = registration.observer.lock();
                if (observer && loop.isOnRunLoop(*observer->runLoopSource())) {
                    observer->deliver(registration.button, registration.context);
                }
            }
        });
}

}  // namespace wl::desktop::x11
