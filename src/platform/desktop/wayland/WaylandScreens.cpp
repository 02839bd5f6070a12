/*
 * Keeps the last desktop size it was told, gives it out as one screen at the origin, and posts a
 * change only when a new size differs.
 */
#include "platform/desktop/wayland/WaylandScreens.h"

namespace wl::desktop::wayland {

std::optional<platform::Rect> WaylandScreens::mainScreenFrame() {
    if (!size_) {
        return std::nullopt;
    }
    return platform::Rect{{0, 0}, *size_};
}

platform::Subscription WaylandScreens::addScreenChangeObserver(std::function<void()> handler) {
    return changed_.add(std::move(handler));
}

void WaylandScreens::sizeChanged(platform::Size size) {
    if (size_ == size) {
        return;
    }
    size_ = size;
    changed_.post();
}

}  // namespace wl::desktop::wayland
