/*
 * Places an application's reported close button within the window's surface by first working out
 * where the frame's origin lies, then shifting the button by it. A frame that fits no known layout
 * yields no position.
 */
#include "platform/desktop/a11y/CloseButtonLocation.h"

#include <cmath>

namespace wl::desktop::a11y {

std::optional<platform::Point> frameOriginInSurface(platform::Size surface, platform::Size frame,
                                                    std::optional<Insets> clientShadow) {
    if (frame == surface) {
        return platform::Point{0, 0};
    }
    // Tried before the equal margin because shadows may be uneven: surface 852x652 with insets
    // left 26, right 26, top 23, bottom 29 leaves 800x600, so the origin is (26, 23), where
    // centring would give (26, 26).
    if (clientShadow) {
        const double width = surface.width - clientShadow->left - clientShadow->right;
        const double height = surface.height - clientShadow->top - clientShadow->bottom;
        if (width == frame.width && height == frame.height) {
            return platform::Point{double(clientShadow->left), double(clientShadow->top)};
        }
    }
    const double marginX = (surface.width - frame.width) / 2;
    const double marginY = (surface.height - frame.height) / 2;
    // Zero or negative margins, as with a frame larger than the surface, are refused.
    if (marginX > 0 && marginX == marginY && marginX == std::floor(marginX)) {
        return platform::Point{marginX, marginY};
    }
    return std::nullopt;
}

std::optional<platform::Rect> buttonInSurface(const CloseButtonLocation& location,
                                              platform::Size surface,
                                              std::optional<Insets> clientShadow) {
    const auto origin = frameOriginInSurface(surface, location.frameSize, clientShadow);
    if (!origin) {
        return std::nullopt;
    }
    const platform::Rect& button = location.buttonInFrame;
    return platform::Rect{{origin->x + button.origin.x, origin->y + button.origin.y}, button.size};
}

}  // namespace wl::desktop::a11y
