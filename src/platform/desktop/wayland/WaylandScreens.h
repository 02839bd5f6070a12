#pragma once

#include <functional>
#include <optional>

#include "platform/Screens.h"
#include "platform/desktop/QueuedHandlers.h"

namespace wl::desktop::wayland {

// The whole desktop as one main screen, as the Shell reports its size: the space window and
// press positions are given in. No screen until the Shell's extension has told its size.
class WaylandScreens final : public platform::Screens {
public:
    explicit WaylandScreens(DesktopRunLoop& loop) : changed_(loop) {}

    std::optional<platform::Rect> mainScreenFrame() override;
    platform::Subscription addScreenChangeObserver(std::function<void()> handler) override;

    // 0 while unknown: the reference for turning top-left into bottom-left coordinates.
    double height() const { return size_ ? size_->height : 0; }
    void sizeChanged(platform::Size size);

private:
    std::optional<platform::Size> size_;
    QueuedHandlers<> changed_;
};

}  // namespace wl::desktop::wayland
