#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/EventMonitor.h"
#include "platform/HandlerList.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/RecordPresses.h"
#include "platform/desktop/x11/X11Screens.h"
#include "platform/desktop/x11/XInputPresses.h"

namespace wl::desktop::x11 {

// Global left presses: from RECORD (exact positions, on its own thread, handed to the main queue),
// else from XInput2 raw presses. Recording runs only while someone listens. Positions are turned
// into bottom-left-origin coordinates with the root height at delivery.
class X11EventMonitor final : public platform::EventMonitor {
public:
    // `isOverOwnWindow` tells whether a root position lies on one of this process's own windows
    // (its menus), whose presses a global monitor does not report.
    X11EventMonitor(Connection& connection, DesktopRunLoop& loop, X11Screens& screens,
                    std::function<bool(int rootX, int rootY)> isOverOwnWindow);
    ~X11EventMonitor() override;
    X11EventMonitor(const X11EventMonitor&) = delete;
    X11EventMonitor& operator=(const X11EventMonitor&) = delete;

    platform::Subscription addGlobalLeftMouseDownMonitor(
        std::function<void(platform::Point)> handler) override;

    // Main thread: makes sure every press the server processed before the events read so far has
    // been queued for delivery, so work queued after this call sees it. (XInput presses are
    // delivered as their events are dispatched; they need nothing.)
    void catchUpWithPresses();

private:
    struct State;
    void startSource();
    void stopSourceIfUnused();

    Connection& connection_;
    DesktopRunLoop& loop_;
    std::shared_ptr<State> state_;
    std::unique_ptr<RecordPresses> record_;
    std::unique_ptr<XInputPresses> xinput_;
};

}  // namespace wl::desktop::x11
