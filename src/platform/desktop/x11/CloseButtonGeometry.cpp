#include "platform/desktop/x11/CloseButtonGeometry.h"

#include <algorithm>
#include <iterator>

namespace wl::desktop::x11 {

namespace {

struct KnownWindowManager {
    std::string_view name;
    TitleBarButtons buttons;
};

constexpr TitleBarButtons measured(ButtonPlacement placement) {
    return {TitleBarButtons::Kind::Measured, placement};
}
constexpr TitleBarButtons kNoCloseButton{TitleBarButtons::Kind::NoCloseButton, {}};

// Debian 12's packages on their default themes (docs/architecture.md has how each was measured).
constexpr KnownWindowManager kKnown[] = {
    {"Openbox", measured({20, -17, -6, 4, 15})},
    {"Xfwm4", measured({29, -26, -6, 0, 28})},
    {"Metacity (Marco)", measured({23, -22, -6, 3, 19})},
    {"Mutter", measured({37, -32, -5, 4, 31})},
    {"GNOME Shell", measured({37, -32, -5, 4, 31})},
    {"KWin", measured({41, -34, -7, 6, 33})},
    {"pekwm", measured({22, -22, -5, 2, 21})},
    // Their title bars hold iconify and resize buttons, or none at all; windows close from menus
    // and keys only.
    {"ctwm", kNoCloseButton},
    {"twm", kNoCloseButton},
    {"i3", kNoCloseButton},
};

}  // namespace

std::optional<CloseButtonSide> closeButtonSideFromSetting(std::optional<std::string_view> setting) {
    if (setting == "left") {
        return CloseButtonSide::Left;
    }
    if (setting == "right") {
        return CloseButtonSide::Right;
    }
    return std::nullopt;
}

TitleBarButtons titleBarButtonsOf(std::string_view windowManagerName) {
    const auto it = std::find_if(std::begin(kKnown), std::end(kKnown), [&](const auto& known) {
        return known.name == windowManagerName;
    });
    return it != std::end(kKnown) ? it->buttons : TitleBarButtons{};
}

std::optional<platform::Rect> closeButtonRect(const platform::Rect& clientArea,
                                              const FrameExtents& extents, CloseButtonSide side,
                                              const TitleBarButtons& buttons) {
    if (extents.top == 0 || buttons.kind == TitleBarButtons::Kind::NoCloseButton) {
        return std::nullopt;
    }
    const double frameTop = clientArea.origin.y - extents.top;
    if (buttons.kind == TitleBarButtons::Kind::Measured &&
        buttons.placement.titleHeight == extents.top) {
        const ButtonPlacement& p = buttons.placement;
        const double frameLeft = clientArea.origin.x - extents.left;
        const double frameRight = clientArea.origin.x + clientArea.size.width + extents.right;
        // Mirrored at the left end: the pixel `last` from the right edge is `-last - 1` from the
        // left one.
        const double first =
            side == CloseButtonSide::Right ? frameRight + p.first : frameLeft - p.last - 1;
        return platform::Rect{{first, frameTop + p.top},
                              {double(p.last - p.first), double(p.bottom - p.top)}};
    }
    const double sideLength = extents.top;
    // The title bar spans the client's width plus both borders; the borders stay outside the
    // square.
    const double left = side == CloseButtonSide::Right
                            ? clientArea.origin.x + clientArea.size.width - sideLength
                            : clientArea.origin.x;
    return platform::Rect{{left, frameTop}, {sideLength, sideLength}};
}

}  // namespace wl::desktop::x11
