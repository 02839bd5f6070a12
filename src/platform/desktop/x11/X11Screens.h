#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/HandlerList.h"
#include "platform/Screens.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// The X screen as one main screen: the root window's size, followed through RandR's screen-change
// events (and the root's own ConfigureNotify where RandR is missing).
class X11Screens final : public platform::Screens, public EventSink {
public:
    X11Screens(Connection& connection, DesktopRunLoop& loop);
    ~X11Screens() override;
    X11Screens(const X11Screens&) = delete;
    X11Screens& operator=(const X11Screens&) = delete;

    // None without an X connection.
    std::optional<platform::Rect> mainScreenFrame() override;
    platform::Subscription addScreenChangeObserver(std::function<void()> handler) override;

    // The root window's height now; the reference for turning top-left into bottom-left
    // coordinates. 0 without an X connection.
    double rootHeight() const { return connected_ ? height_ : 0; }

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    void sizeChanged(std::uint16_t width, std::uint16_t height, bool notify);

    Connection& connection_;
    DesktopRunLoop& loop_;
    bool connected_;
    double width_;
    double height_;
    platform::HandlerList<> handlers_;
};

}  // namespace wl::desktop::x11
