#pragma once

#include <optional>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/desktop/x11/WindowFacts.h"

namespace wl::desktop::x11 {

// Which end of the title bar holds the close button (the setting "closeButtonSide").
enum class CloseButtonSide { Right, Left };

// "left" means the left end; anything else, or no setting, the right end (the EWMH window
// managers' default layout).
CloseButtonSide closeButtonSideFromSetting(std::optional<std::string_view> setting);

// Where a window's close button lies, in root coordinates with the origin at the top-left: the
// square at one end of the title bar, as wide as the title bar is high (the frame's top extent),
// inside the frame's side border. Window managers draw their button inside that square (Openbox
// 12x12, Xfwm4 21x29 in a 29-pixel title bar). None when the frame has no title bar.
std::optional<platform::Rect> closeButtonRect(const platform::Rect& clientArea,
                                              const FrameExtents& extents, CloseButtonSide side);

}  // namespace wl::desktop::x11
