#include "app/AppDelegate.h"

namespace wl::app {

namespace {
constexpr double kReobserveDelay = 2.0;
constexpr std::string_view kUnknownName = "Unknown";
}  // namespace

void AppDelegate::observeActiveApplications() {
    if (!platform_.accessibility().isProcessTrusted()) {
        menu->watchPermissions();
        return;
    }
    monitorAllApps();
    activationObserver_ = platform_.workspace().addObserver(
        platform::WorkspaceEvent::DidActivateApplication,
        [this](const platform::WorkspaceNotification& n) { applicationActivated(n); });
    terminationObserver_ = platform_.workspace().addObserver(
        platform::WorkspaceEvent::DidTerminateApplication,
        [this](const platform::WorkspaceNotification& n) { applicationTerminate(n); });
    // Only the last press counts; the close-click handler judges it when a button reports.
    clickMonitor_ = platform_.eventMonitor().addGlobalLeftMouseDownMonitor(
        [this](platform::Point location) { clickLocation = location; });
}

void AppDelegate::applicationActivated(const platform::WorkspaceNotification& notification) {
    const platform::RunningApplicationRef activated = notification.application;
    if (!activated) {
        writeLine("ERROR: Could not get app from notification");
        return;
    }
    if (!platform_.accessibility().isProcessTrusted()) {
        menu->watchPermissions();
        writeLine("ERROR: Accessibility permissions not granted");
        return;
    }
    cleanupObservers();
    menu->updateIcon(activated->localizedName().value_or(std::string(kUnknownName)));
    // An application often opens or closes windows just after coming to the front; looking again
    // later catches the state it settles in, and makes its icon the last one shown.
    std::weak_ptr<const bool> alive = alive_;
    platform_.runLoop().scheduleTimer(kReobserveDelay, platform::TimerRepeat::Once,
                                      [this, alive, activated](platform::Timer&) {
                                          if (!alive.expired()) {
                                              observeApplicationWindows(activated);
                                          }
                                      });
    for (const auto& app : platform_.workspace().runningApplications()) {
        if (app->processIdentifier() == processId) {
            continue;
        }
        observeApplicationWindows(app);
    }
}

void AppDelegate::applicationTerminate(const platform::WorkspaceNotification& notification) {
    if (!notification.application) {
        writeLine("ERROR: Could not get app from notification");
        return;
    }
    // Trust is not asked here: dropping the quit application's registrations costs nothing.
    monitorAllApps();
}

}  // namespace wl::app
