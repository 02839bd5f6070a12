#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/Menu.h"
#include "platform/Platform.h"
#include "system/Permission.h"

namespace wl::app {

// What an observer's callback is handed: a string-keyed record with "appName" (string),
// "startXY" and "endXY" (points, bottom-left origin) and "pid" (the owning process).
using ContextValue = std::variant<std::string, platform::Point, platform::Pid>;
using CloseButtonContext = std::map<std::string, ContextValue, std::less<>>;

// One close-button registration. The context lives exactly as long as the registration.
struct ObserverRegistration {
    std::shared_ptr<platform::Observer> observer;
    std::unique_ptr<CloseButtonContext> context;
};

// The application delegate: launch, and the state of close-button watching.
class AppDelegate {
public:
    explicit AppDelegate(platform::Platform& platform);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The way in for callbacks that have no delegate at hand. Set as the first step of launch.
    static AppDelegate* shared;

    void applicationDidFinishLaunching();

    // --- close-button observers
    void monitorAllApps();
    void observeApplicationWindows(const platform::RunningApplicationRef& app);
    void observeAllWindows(const platform::ElementRef& appElement, const std::string& appName);
    void observeButton(const platform::ElementRef& window, const std::string& appName);
    void cleanupObservers();
    static void buttonCallback(platform::Observer& observer, const platform::ElementRef& element,
                               std::string_view notification, void* context);

    // --- application tracking and click capture
    void observeActiveApplications();
    void applicationActivated(const platform::WorkspaceNotification& notification);
    void applicationTerminate(const platform::WorkspaceNotification& notification);

    // Fields, in declaration order.
    platform::Pid processId = 0;
    std::vector<ObserverRegistration> observers;
    platform::Point clickLocation;
    platform::Size screen;
    std::unique_ptr<core::Menu> menu;
    std::unique_ptr<system::Permission> permissions;

    platform::Platform& platformRef() { return platform_; }

private:
    void handleCloseClick(const CloseButtonContext* context);
    void terminateOwner(platform::Pid owner, const std::string& appName);
    void scheduleLaunchTrustTimer();
    void readMainScreenSize();
    void writeLine(const std::string& line);

    platform::Platform& platform_;
    // Timers and other deferred work hold only a weak reference to this, so that none of them
    // reaches a delegate that has been destroyed (tests and the scenario runner destroy it).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    // Registrations that stay for the life of the process; held so each has its removal.
    platform::Subscription activationObserver_;
    platform::Subscription terminationObserver_;
    platform::Subscription clickMonitor_;
    platform::Subscription screenChangeObserver_;
};

}  // namespace wl::app
