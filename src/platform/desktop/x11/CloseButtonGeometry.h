#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/desktop/x11/WindowFacts.h"

namespace wl::desktop::x11 {

// Which end of the title bar holds the close button.
enum class CloseButtonSide { Right, Left };

// The user's override (the setting "closeButtonSide"): "left" or "right"; none otherwise, and then
// the window manager's own settings decide.
std::optional<CloseButtonSide> closeButtonSideFromSetting(std::optional<std::string_view> setting);

// Where a window manager's default theme draws its close button at the right end of the title bar,
// found by clicking until the window closed: pixels `first`..`last` from the frame's right edge
// (negative: inside), `top`..`bottom` from its top, for a title bar `titleHeight` high. At the left
// end the button lies mirrored.
struct ButtonPlacement {
    std::uint32_t titleHeight = 0;
    int first = 0;
    int last = 0;
    int top = 0;
    int bottom = 0;
};

// What is known of a window manager's title bar buttons.
struct TitleBarButtons {
    enum class Kind { Unknown, Measured, NoCloseButton };
    Kind kind = Kind::Unknown;
    ButtonPlacement placement;
};

// By the name the window manager announces (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK window).
TitleBarButtons titleBarButtonsOf(std::string_view windowManagerName);

// Where a window's close button lies, in root coordinates with the origin at the top-left, as the
// inclusive rectangle the click test uses (origin at the first pixel, size up to the last). The
// measured button when the window manager is known and its title bar has the measured height (its
// default theme); else the square at that end of the title bar, as wide as the title bar is high,
// inside the side border, which holds the buttons of every theme seen. None when the frame has no
// title bar or the window manager draws no close button.
std::optional<platform::Rect> closeButtonRect(const platform::Rect& clientArea,
                                              const FrameExtents& extents, CloseButtonSide side,
                                              const TitleBarButtons& buttons);

}  // namespace wl::desktop::x11
