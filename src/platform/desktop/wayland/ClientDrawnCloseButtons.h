#pragma once

#include <optional>

#include "platform/Geometry.h"
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

// Where windows that draw their own title bar (client-side decorations) have their close button.
class ClientDrawnCloseButtons {
public:
    virtual ~ClientDrawnCloseButtons() = default;
    // The close button of `window` on the desktop (top-left origin). None while it is not known:
    // a lookup is then under way, so a later call may know; or the window draws none.
    virtual std::optional<platform::Rect> closeButtonOf(const ShellWindow& window) = 0;
};

}  // namespace wl::desktop::wayland
