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

// Who draws a close button, and so what proves that it closed its window.
enum class CloseButtonDrawer {
    // In the frame's title bar: the window manager asks the client to close when it is clicked.
    WindowManager,
    // In the client's own title bar (found over the accessibility bus): the client takes its
    // window away when it is clicked.
    Client,
};

// A window's close button. Its rectangle comes from the frame (or from whoever found it); that it
// was used comes from the window going right after a left click on it.
class CloseButtonElement final : public platform::Element {
public:
    CloseButtonElement(WindowInstance window, CloseButtonDrawer drawer)
        : window(window), drawer(drawer) {}
    const WindowInstance window;
    const CloseButtonDrawer drawer;
};

}  // namespace wl::desktop::x11
