#pragma once

#include <optional>

#include "platform/Geometry.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/wayland/ClientDrawnCloseButtons.h"
#include "platform/desktop/wayland/ShellWindow.h"
#include "platform/desktop/x11/CloseButtonGeometry.h"
#include "platform/desktop/x11/WatchedTitleLayout.h"

namespace wl::desktop::wayland {

// Where a window's close button is on the desktop (top-left origin):
// - in a frame Mutter draws (X11 windows under Xwayland), exactly as on X11 under Mutter: the
//   measured button of its theme, at the end the GNOME button layout names ("closeButtonSide"
//   overrides), else the square at that end of the title bar (client top minus frame top);
// - in a title bar the application draws, where its accessibility tree puts it.
class CloseButtonLocator {
public:
    // `clientSide` may be null: then only compositor frames have known close buttons. The button
    // layout is read from `loop`'s thread, and kept until the loop hears that it changed.
    CloseButtonLocator(DesktopRunLoop& loop, std::optional<x11::CloseButtonSide> sideOverride,
                       ClientDrawnCloseButtons* clientSide)
        : sideOverride_(sideOverride), clientSide_(clientSide), layouts_(loop, nullptr) {}

    // None when the window has no close button, or when where it is is not known (yet).
    std::optional<platform::Rect> closeButtonOf(const ShellWindow& window);

private:
    std::optional<platform::Rect> inCompositorFrame(const ShellWindow& window);

    std::optional<x11::CloseButtonSide> sideOverride_;
    ClientDrawnCloseButtons* clientSide_;
    // A rebuild asks at every window with a frame of Mutter's: a GSettings read each time would
    // cost about 27 µs a window.
    x11::WatchedTitleLayout layouts_;
};

}  // namespace wl::desktop::wayland
