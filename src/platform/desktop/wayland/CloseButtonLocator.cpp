/*
 * Chooses by who draws the title bar: for a decorated window it computes the button from the
 * compositor's frame, otherwise it asks the client-side source, if there is one. The frame path
 * hands the client area, the frame's border widths and the chosen side to the geometry shared with
 * X11.
 */
#include "platform/desktop/wayland/CloseButtonLocator.h"

#include <cmath>

namespace wl::desktop::wayland {

namespace {

// The name GNOME Shell announces as the window manager of its Xwayland windows: its frames and
// settings are Mutter's.
constexpr std::string_view kWindowManager = "GNOME Shell";

std::uint32_t pixelsBetween(double outer, double inner) {
    const double difference = inner - outer;
    return difference > 0 ? static_cast<std::uint32_t>(std::lround(difference)) : 0;
}

}  // namespace

std::optional<platform::Rect> CloseButtonLocator::closeButtonOf(const ShellWindow& window) {
    if (window.decorated) {
        return inCompositorFrame(window);
    }
    return clientSide_ != nullptr ? clientSide_->closeButtonOf(window) : std::nullopt;
}

std::optional<platform::Rect> CloseButtonLocator::inCompositorFrame(const ShellWindow& window) {
    const x11::TitleLayout layout = layouts_.layoutOf(kWindowManager);
    // Checked before the override: a forced side does not bring back a button the layout leaves
    // out.
    if (layout.kind == x11::TitleLayout::Kind::NoCloseButton) {
        return std::nullopt;
    }
    // The override wins, then the side the layout gives; failing both, the right.
    const x11::CloseButtonSide side = sideOverride_ ? *sideOverride_
                                      : layout.kind == x11::TitleLayout::Kind::CloseButtonAt
                                          ? layout.side
                                          : x11::CloseButtonSide::Right;
    const platform::Rect& frame = window.frame;
    const platform::Rect& client = window.clientArea;
    // A frame top at 100 and a client top at 137 give a top extent of 37; a client edge outside
    // the frame gives 0.
    x11::FrameExtents extents;
    extents.left = pixelsBetween(frame.origin.x, client.origin.x);
    extents.top = pixelsBetween(frame.origin.y, client.origin.y);
    extents.right =
        pixelsBetween(client.origin.x + client.size.width, frame.origin.x + frame.size.width);
    extents.bottom =
        pixelsBetween(client.origin.y + client.size.height, frame.origin.y + frame.size.height);
    return x11::closeButtonRect(client, extents, side, x11::titleBarButtonsOf(kWindowManager));
}

}  // namespace wl::desktop::wayland
