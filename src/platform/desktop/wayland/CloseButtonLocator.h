#pragma once

#include <optional>

#include "platform/Geometry.h"
#include "platform/desktop/ClientSideCloseButtons.h"
#include "platform/desktop/wayland/ButtonLayoutSetting.h"
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

// Where a window's close button is on the desktop (top-left origin):
// - in a frame Mutter draws (X11 windows under Xwayland), the square at the button layout's end of
//   the title bar, as tall as the title bar (client top minus frame top), exactly as on X11;
// - in a title bar the application draws, where its accessibility tree puts it, relative to the
//   window rectangle whose size the tree reports (GTK 4: the frame; GTK 3: the buffer, shadows
//   included).
class CloseButtonLocator {
public:
    // `clientSide` may be null: then only compositor frames have known close buttons.
    CloseButtonLocator(const ButtonLayoutSetting& layout, ClientSideCloseButtons* clientSide)
        : layout_(layout), clientSide_(clientSide) {}

    // None when the window has no close button, or when where it is is not known (yet).
    std::optional<platform::Rect> closeButtonOf(const ShellWindow& window) const;

private:
    std::optional<platform::Rect> inCompositorFrame(const ShellWindow& window) const;
    std::optional<platform::Rect> drawnByClient(const ShellWindow& window) const;

    const ButtonLayoutSetting& layout_;
    ClientSideCloseButtons* clientSide_;
};

}  // namespace wl::desktop::wayland
