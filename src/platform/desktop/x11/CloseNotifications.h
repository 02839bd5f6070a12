#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_set>

#include "platform/Accessibility.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/CloseJudgement.h"
#include "platform/desktop/x11/InputTimeline.h"
#include "platform/desktop/x11/ManagedWindows.h"

namespace wl::desktop::x11 {

class X11Observer;

// How long the steps of a close by button may take. Measured on real window managers and
// applications (docs/architecture.md): the window managers ask the client within 2 ms of the
// release, and the clients measured were gone within 60 ms, under load.
inline constexpr CloseBounds kCloseByButtonBounds{.windowManagerReaction = 250, .close = 1000};

// The "AXValueChanged" registrations on close buttons, by window instance. When a window goes,
// the input timeline is asked whether a left click closed it (see closedByLeftClick); only then is
// every registration on that instance called back, once, on the main queue, if its observer still
// exists and its run-loop source is on the loop at that moment. A registration ends with its
// window or its observer, whichever goes first.
class CloseNotifications final : public ManagedWindowsObserver {
public:
    CloseNotifications(DesktopRunLoop& loop, InputTimeline& timeline, Connection& connection,
                       ManagedWindows& windows);

    // Whether that window instance is still managed.
    bool isLive(std::uint64_t windowInstance) const { return live_.contains(windowInstance); }
    // `evidence` is what, besides the click, shows that this button closed the window.
    void add(std::uint64_t windowInstance, const std::shared_ptr<X11Observer>& observer,
             const platform::ElementRef& button, void* context, CloseEvidence evidence);
    // Removes what `observer` added for those window instances (the ones it added for).
    void removeAllOf(const X11Observer* observer, std::span<const std::uint64_t> windowInstances);

    void windowsManaged(const std::vector<const ManagedWindow*>& windows) override;
    void windowWithdrawn(const ManagedWindow& window) override;
    void activeWindowChanged(const ManagedWindow*) override {}

private:
    struct Registration {
        const X11Observer* owner;
        std::weak_ptr<X11Observer> observer;
        platform::ElementRef button;
        void* context;
        CloseEvidence evidence;
    };
    DepartedWindow departureOf(const ManagedWindow& window) const;

    DesktopRunLoop& loop_;
    InputTimeline& timeline_;
    Connection& connection_;
    ManagedWindows& windows_;
    std::multimap<std::uint64_t, Registration> registrations_;
    std::unordered_set<std::uint64_t> live_;
};

}  // namespace wl::desktop::x11
