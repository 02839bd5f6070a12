#pragma once

#include <functional>

#include "platform/EventMonitor.h"
#include "platform/desktop/x11/InputTimeline.h"
#include "platform/desktop/x11/X11Screens.h"

namespace wl::desktop::x11 {

// Global left presses from the input timeline, turned into bottom-left-origin coordinates with the
// root height at delivery.
class X11EventMonitor final : public platform::EventMonitor {
public:
    // `isOverOwnWindow` tells whether a root position lies on one of this process's own windows
    // (its menus), whose presses a global monitor does not report.
    X11EventMonitor(InputTimeline& timeline, X11Screens& screens,
                    std::function<bool(int rootX, int rootY)> isOverOwnWindow);

    platform::Subscription addGlobalLeftMouseDownMonitor(
        std::function<void(platform::Point)> handler) override;

private:
    InputTimeline& timeline_;
    X11Screens& screens_;
    std::function<bool(int rootX, int rootY)> isOverOwnWindow_;
};

}  // namespace wl::desktop::x11
