#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Field.h"
#include "core/Menu.h"
#include "platform/Platform.h"
#include "system/Permission.h"
#include "watch/AppTracking.h"
#include "watch/CloseButtonWatch.h"
#include "watch/ObserverRegistration.h"

namespace wl::app {

// The application delegate: launch, and the state of close-button watching.
//
// A front: it holds the fields and, once the controller exists, the two watching components,
// handing each the fields it writes. The watching code sees the controller only as a
// watch::Controller.
class AppDelegate {
public:
    explicit AppDelegate(platform::Platform& platform);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The way in for callbacks that have no delegate at hand. Set as the first step of launch.
    static AppDelegate* shared;

    void applicationDidFinishLaunching();

    // Close-button observers; from the end of launch on.
    void monitorAllApps();
    void observeApplicationWindows(const platform::RunningApplicationRef& app);
    void observeAllWindows(const platform::ElementRef& appElement, const std::string& appName);
    void observeButton(const platform::ElementRef& window, const std::string& appName);
    void cleanupObservers();
    static void buttonCallback(platform::Observer& observer, const platform::ElementRef& element,
                               std::string_view notification, void* context);

    // Application tracking and click capture; from the end of launch on.
    void observeActiveApplications();
    void applicationActivated(const platform::WorkspaceNotification& notification);
    void applicationTerminate(const platform::WorkspaceNotification& notification);

    // Fields, in declaration order. `processId` is never assigned: no running application has
    // pid 0, so an activation skips none.
    const platform::Pid processId = 0;
    core::Field<std::vector<watch::ObserverRegistration>, AppDelegate> observers;
    core::Field<platform::Point, AppDelegate> clickLocation;
    core::Field<platform::Size, AppDelegate> screen;
    core::Field<std::unique_ptr<core::Menu>, AppDelegate> menu;
    core::Field<std::unique_ptr<system::Permission>, AppDelegate> permissions;

private:
    void startWatchingComponents(watch::Controller& controller);
    void scheduleLaunchTrustTimer();
    void readMainScreenSize();

    platform::Platform& platform_;
    std::optional<watch::CloseButtonWatch> closeButtons_;
    std::optional<watch::AppTracking> tracking_;
    // Timers hold only a weak reference to this, so that none of them reaches a delegate that has
    // been destroyed (tests and the scenario runner destroy it).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    platform::Subscription screenChangeObserver_;
};

}  // namespace wl::app
