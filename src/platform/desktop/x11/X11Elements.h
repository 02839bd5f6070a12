#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/Accessibility.h"

namespace wl::desktop::x11 {

// The application element: a process, by pid.
class ApplicationElement final : public platform::Element {
public:
    explicit ApplicationElement(platform::Pid pid) : pid(pid) {}
    const platform::Pid pid;
};

// One instance of a managed window (ids are reused; the instance number is not).
struct WindowInstance {
    xcb_window_t id = XCB_NONE;
    std::uint64_t instance = 0;
    platform::Pid pid = 0;
};

// A managed client window. Reads fail once that instance is gone.
class WindowElement final : public platform::Element {
public:
    explicit WindowElement(WindowInstance window) : window(window) {}
    const WindowInstance window;
};

// The close button in a window's title bar. The window manager draws it; we know where it is
// from the frame, and that it was used from the window being withdrawn.
class CloseButtonElement final : public platform::Element {
public:
    explicit CloseButtonElement(WindowInstance window) : window(window) {}
    const WindowInstance window;
};

}  // namespace wl::desktop::x11
