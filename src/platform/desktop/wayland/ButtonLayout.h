#pragma once

#include <optional>
#include <string_view>

#include "platform/desktop/x11/CloseButtonGeometry.h"

namespace wl::desktop::wayland {

// The end of the title bar that holds the close button under a GNOME button layout (GSettings
// org.gnome.desktop.wm.preferences button-layout: the buttons left of the colon, then those right
// of it, for example "appmenu:minimize,maximize,close" or "close,minimize:"). None when the layout
// has no close button. Mutter reads the layout like this: the first mention of a button counts.
std::optional<x11::CloseButtonSide> closeButtonSideOf(std::string_view buttonLayout);

}  // namespace wl::desktop::wayland
