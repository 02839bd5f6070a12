#pragma once

#include <functional>
#include <optional>

#include "platform/Geometry.h"
#include "platform/Subscription.h"

namespace wl::platform {

class Screens {
public:
    virtual ~Screens() = default;
    // The main screen's frame, or none when there is no screen.
    virtual std::optional<Rect> mainScreenFrame() = 0;
    // Calls `handler` on the main thread after the screen configuration changed.
    virtual Subscription addScreenChangeObserver(std::function<void()> handler) = 0;
};

}  // namespace wl::platform
