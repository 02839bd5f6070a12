#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/Geometry.h"
#include "platform/desktop/a11y/AccessibilityBus.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/ManagedWindows.h"

namespace wl::desktop::x11 {

// Whether a window's close button is the window manager's: its frame has a title bar.
bool hasFrameTitleBar(const WindowFacts& facts);

// The close buttons of windows that draw their own title bar (client-side decorations: the window
// manager gives them no frame title bar). Where the button sits inside the window comes from the
// accessibility bus, found as soon as the window is managed and kept current there; where the
// window is, and how wide its client-side shadow (_GTK_FRAME_EXTENTS), comes from the X server
// and is applied when the button is asked for, so a moved window needs nothing from the bus.
class ClientSideCloseButtons final : public ManagedWindowsObserver, public EventSink {
public:
    ClientSideCloseButtons(Connection& connection, ManagedWindows& windows,
                           a11y::AccessibilityBus& bus);
    ~ClientSideCloseButtons() override;
    ClientSideCloseButtons(const ClientSideCloseButtons&) = delete;
    ClientSideCloseButtons& operator=(const ClientSideCloseButtons&) = delete;

    // The close button of `window`, which draws its own title bar, in root coordinates (origin
    // top-left) from the window's client area as the mirror has it. None while the bus has not
    // told where it is, or when what it told does not fit the window's current size.
    std::optional<platform::Rect> closeButtonRect(const ManagedWindow& window);

    void windowsManaged(const std::vector<const ManagedWindow*>& windows) override;
    void windowWithdrawn(const ManagedWindow& window) override;
    void activeWindowChanged(const ManagedWindow*) override {}
    void handleEvent(const xcb_generic_event_t& event) override;

private:
    struct Tracked {
        std::uint64_t instance = 0;
        std::unique_ptr<a11y::CloseButtonWatch> watch;
        std::optional<a11y::CloseButtonLocation> location;
        std::optional<a11y::Insets> clientShadow;
        platform::Size surface;
    };

    void track(const std::vector<const ManagedWindow*>& windows);
    std::optional<a11y::Insets> readClientShadow(xcb_window_t window);

    Connection& connection_;
    ManagedWindows& windows_;
    a11y::AccessibilityBus& bus_;
    xcb_atom_t gtkFrameExtents_ = XCB_NONE;
    std::unordered_map<xcb_window_t, Tracked> tracked_;
};

}  // namespace wl::desktop::x11
