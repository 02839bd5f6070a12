#pragma once

#include <map>
#include <memory>
#include <unordered_set>

#include "platform/Accessibility.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

class WaylandObserver;

// The "AXValueChanged" registrations on close buttons, by window. When a window goes because of a
// click, every registration on it is called back once, on the main queue, if its observer still
// exists and its run-loop source is on the loop then. A registration ends with its window or its
// observer, whichever goes first.
class CloseRegistrations {
public:
    explicit CloseRegistrations(DesktopRunLoop& loop) : loop_(loop) {}

    // A window the Shell shows: close buttons on it can be registered until it goes.
    void windowShown(WindowId window) { live_.insert(window); }
    bool isLive(WindowId window) const { return live_.contains(window); }

    void add(WindowId window, const std::shared_ptr<WaylandObserver>& observer,
             const platform::ElementRef& button, void* context);
    void removeAllOf(const WaylandObserver* observer);

    enum class Cause { Click, Other };
    // The window went; only a click reports it.
    void windowGone(WindowId window, Cause cause);
    // Every window went at once (the Shell's extension went away): nothing reports.
    void clear() {
        registrations_.clear();
        live_.clear();
    }

private:
    struct Registration {
        const WaylandObserver* owner;
        std::weak_ptr<WaylandObserver> observer;
        platform::ElementRef button;
        void* context;
    };
    DesktopRunLoop& loop_;
    std::multimap<WindowId, Registration> registrations_;
    std::unordered_set<WindowId> live_;
};

}  // namespace wl::desktop::wayland
