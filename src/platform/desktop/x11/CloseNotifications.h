#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/Accessibility.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/ManagedWindows.h"

namespace wl::desktop::x11 {

class X11Observer;

// The "AXValueChanged" registrations on close buttons, by window instance. When a window is
// closed, every registration on that instance is called back once, on the main queue, if its
// observer still exists and its run-loop source is on the loop at that moment. A registration
// ends with its window or its observer, whichever goes first.
class CloseNotifications final : public ManagedWindowsObserver {
public:
    // `catchUpWithPresses` is called before a close is delivered, so the press that caused it has
    // been delivered first.
    CloseNotifications(DesktopRunLoop& loop, std::function<void()> catchUpWithPresses);

    // Whether that window instance is still managed.
    bool isLive(std::uint64_t windowInstance) const { return live_.contains(windowInstance); }
    void add(std::uint64_t windowInstance, const std::shared_ptr<X11Observer>& observer,
             const platform::ElementRef& button, void* context);
    void removeAllOf(const X11Observer* observer);

    void windowsManaged(const std::vector<const ManagedWindow*>& windows) override;
    void windowWithdrawn(const ManagedWindow& window) override;
    void activeWindowChanged(const ManagedWindow*) override {}

private:
    struct Registration {
        const X11Observer* owner;
        std::weak_ptr<X11Observer> observer;
        platform::ElementRef button;
        void* context;
    };
    DesktopRunLoop& loop_;
    std::function<void()> catchUpWithPresses_;
    std::multimap<std::uint64_t, Registration> registrations_;
    std::unordered_set<std::uint64_t> live_;
};

}  // namespace wl::desktop::x11
