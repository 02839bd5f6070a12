#pragma once

#include <functional>

#include "platform/Geometry.h"
#include "platform/Subscription.h"

namespace wl::platform {

// Global mouse events that go to other applications (presses on this application's own menus are
// not delivered).
class EventMonitor {
public:
    virtual ~EventMonitor() = default;
    // Calls `handler` on the main thread for every left-button press, with its location in screen
    // coordinates whose origin is the bottom-left of the primary screen (y grows upwards). An
    // inactive subscription when presses cannot be observed at all.
    virtual Subscription addGlobalLeftMouseDownMonitor(std::function<void(Point)> handler) = 0;
};

}  // namespace wl::platform
