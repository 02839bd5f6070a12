/*
 * Forwards left presses from the input timeline to a handler, leaving out those on this process's
 * own windows.
 */
#include "platform/desktop/x11/X11EventMonitor.h"

#include <utility>

namespace wl::desktop::x11 {

X11EventMonitor::X11EventMonitor(InputTimeline& timeline, X11Screens& screens,
                                 std::function<bool(int rootX, int rootY)> isOverOwnWindow)
    : timeline_(timeline), screens_(screens), isOverOwnWindow_(std::move(isOverOwnWindow)) {}

platform::Subscription X11EventMonitor::addGlobalLeftMouseDownMonitor(
    std::function<void(platform::Point)> handler) {
    // The lambda captures `this`, so the monitor must outlive the registration. Without an
    // isOverOwnWindow_ function no press is filtered out.
    return timeline_.addLeftPressHandler([this, handler = std::move(handler)](std::int16_t rootX,
                                                                              std::int16_t rootY) {
        // A global monitor sees the presses that go to other applications, not those on our
        // menus.
        if (isOverOwnWindow_ && isOverOwnWindow_(rootX, rootY)) {
            return;
        }
        // The flip comes after the filter, which expects root coordinates.
        handler(platform::flipVertically({double(rootX), double(rootY)}, screens_.rootHeight()));
    });
}

}  // namespace wl::desktop::x11
