#pragma once

#include <cstdint>
#include <optional>

#include "platform/Geometry.h"
#include "platform/Pid.h"

namespace wl::desktop::a11y {

// Which window of an application is meant, in the terms of the window system that shows it.
struct WindowQuery {
    platform::Pid pid = 0;  // the process that owns the window, as the window system proved it
    // The whole toplevel surface, the client-side shadow included (on X11 the client window).
    platform::Size surfaceSize;
};

// A window's own close button, as its application reports it on the accessibility bus.
struct CloseButtonLocation {
    // Relative to the origin of the window's accessible frame, in surface pixels.
    platform::Rect buttonInFrame;
    // The size the frame reports: the whole surface (GTK 3), or the window inside its client-side
    // shadow (GTK 4).
    platform::Size frameSize;
    friend bool operator==(const CloseButtonLocation&, const CloseButtonLocation&) = default;
};

// The widths of a client-side shadow (on X11 the window's _GTK_FRAME_EXTENTS).
struct Insets {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// Where the frame's origin lies inside the surface:
// - at (0, 0) when the frame is as large as the surface;
// - else inset by `clientShadow` when it is given and the frame fills the surface inside it;
// - else by an equal margin on every side (a toolkit that reports no shadow draws a border of
//   equal width all round).
// None when the frame does not fit the surface in any of these ways: the reading is stale (the
// window was resized since) or belongs to another window.
std::optional<platform::Point> frameOriginInSurface(platform::Size surface, platform::Size frame,
                                                    std::optional<Insets> clientShadow);

// The button in surface coordinates, or none when the frame does not fit (see above).
std::optional<platform::Rect> buttonInSurface(const CloseButtonLocation& location,
                                              platform::Size surface,
                                              std::optional<Insets> clientShadow);

}  // namespace wl::desktop::a11y
