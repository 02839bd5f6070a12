#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/desktop/a11y/AccessibleNode.h"

namespace wl::desktop::a11y {

// How a window that draws its own title bar shows its close button to the accessibility bus, as
// measured on GTK 3.24 and GTK 4.8 (libadwaita is GTK 4):
//   frame -> ... -> header bar (panel) -> ... -> window controls (a panel or filler holding only
//   the minimise, maximise and close push buttons, and a separator) -> push buttons.
// The buttons' names are translated, so the close button is told by where it is: the window
// controls sit at one end of the title bar, in the order of the decoration layout, which puts the
// close button at the outer end ("menu:minimize,maximize,close", "close,minimize,maximize:",
// "appmenu:close"). Buttons of the application's own are never inside that group.

// The height, from the frame's top, within which title-bar controls are looked for.
double titleBandHeight(platform::Size frame);

// Whether a search should read the children of `node`, the frame's tree being read from the top:
// only what is on screen and reaches into the title band can hold the window controls.
bool mayHoldTitleBarControls(const AccessibleNode& node, platform::Size frame);

// The close button among `tree` (node 0 is the frame), or none. When the controls are split
// between both ends, the end whose outermost button is nearer the window's edge wins, then the
// end with more buttons, then the right end.
std::optional<int> findCloseButton(const std::vector<AccessibleNode>& tree);

// Which of an application's top-level accessibles is the window of this surface size: a visible
// frame, window or dialog as large as the surface, or smaller by a client-side shadow. None when
// none fits or several fit equally well.
std::optional<int> matchFrame(const std::vector<AccessibleNode>& toplevels, platform::Size surface);

}  // namespace wl::desktop::a11y
