#include "platform/desktop/x11/CloseButtonGeometry.h"

namespace wl::desktop::x11 {

CloseButtonSide closeButtonSideFromSetting(std::optional<std::string_view> setting) {
    return setting == "left" ? CloseButtonSide::Left : CloseButtonSide::Right;
}

std::optional<platform::Rect> closeButtonRect(const platform::Rect& clientArea,
                                              const FrameExtents& extents, CloseButtonSide side) {
    if (extents.top == 0) {
        return std::nullopt;
    }
    const double sideLength = extents.top;
    // The title bar spans the client's width plus both borders; the borders stay outside the
    // square.
    const double top = clientArea.origin.y - sideLength;
    const double left = side == CloseButtonSide::Right
                            ? clientArea.origin.x + clientArea.size.width - sideLength
                            : clientArea.origin.x;
    return platform::Rect{{left, top}, {sideLength, sideLength}};
}

}  // namespace wl::desktop::x11
