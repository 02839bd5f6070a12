#pragma once

#include "platform/Accessibility.h"
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

// The application element: a process, by pid.
class ApplicationElement final : public platform::Element {
public:
    explicit ApplicationElement(platform::Pid pid) : pid(pid) {}
    const platform::Pid pid;
};

// A window of the Shell's. Reads fail once it is gone.
class WindowElement final : public platform::Element {
public:
    WindowElement(WindowId window, platform::Pid pid) : window(window), pid(pid) {}
    const WindowId window;
    const platform::Pid pid;
};

// The close button in a window's title bar, drawn by the compositor or by the application.
class CloseButtonElement final : public platform::Element {
public:
    CloseButtonElement(WindowId window, platform::Pid pid) : window(window), pid(pid) {}
    const WindowId window;
    const platform::Pid pid;
};

}  // namespace wl::desktop::wayland
