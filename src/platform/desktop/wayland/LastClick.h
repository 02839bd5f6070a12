#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/Geometry.h"
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

// Times on CLOCK_MONOTONIC, as the Shell reports them.
using MonotonicTime = std::chrono::microseconds;

// A press of the primary button as the Shell reported it.
struct LeftPress {
    std::uint32_t inputSerial = 0;  // the serial of this press among all presses of any kind
    WindowId window = 0;            // where it went; 0 for the Shell's own panel or overview
    platform::Point location;       // top-left origin, desktop coordinates
    MonotonicTime time{0};
};

// The last click of the primary button, and whether a window that goes went because of it. The
// Shell reports only the primary button's presses and releases, and numbers every press of any
// kind; from that this puts the input before a window's going in order and asks the rule that
// judges closes on X11 (x11::closedByLeftClick, with the window's going as the evidence, since a
// compositor's own close request is never seen). So a close counts only when the last two inputs
// were a press of the primary button on that very window and its release, and the window went
// within the same bound after the release; then the core judges whether the press was on the
// close button. A window closed from the keyboard, by another program or by the application itself
// is never taken for a click.
class LastClick {
public:
    void pressed(const LeftPress& press);
    void released(std::uint32_t inputSerial, MonotonicTime time);
    // Whether window `window`, going at `time` with `inputSerial` the serial of the last press
    // before, went because of the last click.
    bool closed(WindowId window, std::uint32_t inputSerial, MonotonicTime time) const;

private:
    std::optional<LeftPress> press_;
    std::optional<MonotonicTime> releasedAt_;
};

}  // namespace wl::desktop::wayland
