#pragma once

#include <vector>

#include "platform/Geometry.h"
#include "platform/Pid.h"

namespace wl::desktop {

// The close button a window draws in its own title bar (client-side decorations), placed relative
// to that window: where the button lies from the window's top-left corner, and the size of the
// window as the application sees it, so that the caller can tell which of its rectangles for the
// window the button is relative to.
struct ClientSideCloseButton {
    platform::Size windowSize;
    platform::Rect button;
    friend bool operator==(const ClientSideCloseButton&, const ClientSideCloseButton&) = default;
};

// Where applications draw their own close buttons, as their accessibility trees tell. Knows
// nothing of the display server: windows are matched by process and size.
class ClientSideCloseButtons {
public:
    virtual ~ClientSideCloseButtons() = default;
    // What is known now of the close buttons in the title bars of process `pid`'s windows, one per
    // window that has one. Never blocks: empty when nothing is known yet (a lookup then starts, so
    // a later call may know more) or when the process's windows draw no close button.
    virtual std::vector<ClientSideCloseButton> closeButtonsOf(platform::Pid pid) = 0;
};

}  // namespace wl::desktop
