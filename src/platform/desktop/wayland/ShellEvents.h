#pragma once

#include <cstdint>

#include "platform/Geometry.h"
#include "platform/desktop/wayland/LastClick.h"
#include "platform/desktop/wayland/ShellWindow.h"
#include "platform/desktop/wayland/WindowWatcherProtocol.h"

namespace wl::desktop::wayland {

// What the Shell extension tells, in the order it tells it. Called on the main thread.
class ShellEvents {
public:
    virtual ~ShellEvents() = default;
    // A subscription began: the state at that moment. Everything after is newer.
    virtual void connected(const ShellSnapshot& snapshot) = 0;
    // The extension went away (switched off, or the Shell ended): nothing more comes until the
    // next `connected`.
    virtual void disconnected() = 0;
    // A window was shown for the first time, or its description changed.
    virtual void windowChanged(const ShellWindow& window) = 0;
    // A window is going; `closing.inputSerial` is the serial of the last press before.
    virtual void windowClosing(const WindowClosing& closing) = 0;
    virtual void focusChanged(WindowId window) = 0;
    virtual void desktopSizeChanged(platform::Size size) = 0;
    virtual void leftPressed(const LeftPress& press) = 0;
    virtual void leftReleased(const LeftRelease& release) = 0;
    // Wickerlane's icon in the top bar was pressed: its menu belongs with its top-left corner at
    // `menuOrigin` (desktop coordinates, top-left origin).
    virtual void statusIconActivated(platform::Point menuOrigin) = 0;
    // The pointer came onto Wickerlane's icon in the top bar (a press may follow).
    virtual void statusIconApproached() = 0;
};

}  // namespace wl::desktop::wayland
