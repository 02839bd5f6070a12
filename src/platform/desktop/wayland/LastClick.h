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

// The last click of the primary button, and the judgement whether a window that goes went because
// of it. A click closes a window only when it went to that window, nothing else was pressed after
// it (no key, no other button, no touch), it was released, and the window went soon after the
// release: then it is the click that closed it, and the core judges whether it was on the close
// button. A window closed from the keyboard, by another program or by the application itself is
// never taken for a click.
class LastClick {
public:
    // How soon after the release a window must go. Measured on GNOME Shell 43: Mutter-framed X11
    // windows went 1–5 ms after the release, GTK 3 and GTK 4 windows (their own close buttons)
    // 10–70 ms after it; the bound leaves room for a loaded machine.
    static constexpr MonotonicTime kCloseWithin = std::chrono::milliseconds(1000);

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
