/*
 * Turns the Shell's left presses into bottom-left coordinates and queues them for the handlers.
 */
#include "platform/desktop/wayland/WaylandEventMonitor.h"

namespace wl::desktop::wayland {

WaylandEventMonitor::WaylandEventMonitor(DesktopRunLoop& loop, const WaylandScreens& screens)
    : screens_(screens), handlers_(loop) {}

platform::Subscription WaylandEventMonitor::addGlobalLeftMouseDownMonitor(
    std::function<void(platform::Point)> handler) {
    return handlers_.add(std::move(handler));
}

void WaylandEventMonitor::leftPressed(platform::Point location) {
    // With a height of 1080, y 100 becomes 980. The height is read at each press.
    handlers_.post(platform::flipVertically(location, screens_.height()));
}

}  // namespace wl::desktop::wayland
