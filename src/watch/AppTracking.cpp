/*
 * Keeps close-button observation in step with the applications that come to the front or quit.
 * observeActiveApplications registers two workspace observers and a mouse monitor once the process
 * is trusted; from then on the callbacks do the work. An activation updates the icon, observes the
 * running applications at once and looks at the activated one again after a delay. A termination
 * makes the close-button watch go over all applications again. The last click position is written
 * to a variable shared with the owner.
 */
#include "watch/AppTracking.h"

#include "watch/DisplayName.h"

namespace wl::watch {

namespace {
constexpr double kReobserveDelay = 2.0;
}  // namespace

AppTracking::AppTracking(platform::Point& clickLocation, const platform::Pid& processId,
                         CloseButtonWatch& closeButtons, Controller& controller,
                         platform::Accessibility& accessibility, platform::Workspace& workspace,
                         platform::EventMonitor& eventMonitor, platform::RunLoop& runLoop,
                         platform::Output& output)
    : clickLocation_(clickLocation),
      processId_(processId),
      closeButtons_(closeButtons),
      controller_(controller),
      accessibility_(accessibility),
      workspace_(workspace),
      eventMonitor_(eventMonitor),
      runLoop_(runLoop),
      output_(output) {}

void AppTracking::observeActiveApplications() {
    // Without trust this call registers nothing and only starts the permission watch; tracking
    // begins when the method is called again with trust granted.
    if (!accessibility_.isProcessTrusted()) {
        controller_.watchPermissions();
        return;
    }
    closeButtons_.monitorAllApps();
    activationObserver_ = workspace_.addObserver(
        platform::WorkspaceEvent::DidActivateApplication,
        [this](const platform::WorkspaceNotification& n) { applicationActivated(n); });
    terminationObserver_ = workspace_.addObserver(
        platform::WorkspaceEvent::DidTerminateApplication,
        [this](const platform::WorkspaceNotification& n) { applicationTerminate(n); });
    // Only the last press counts; the close-click handler judges it when a button reports.
    clickMonitor_ = eventMonitor_.addGlobalLeftMouseDownMonitor(
        [this](platform::Point location) { clickLocation_ = location; });
}

void AppTracking::applicationActivated(const platform::WorkspaceNotification& notification) {
    const platform::RunningApplicationRef activated = notification.application;
    // A notification may carry no application, and the code below dereferences it.
    if (!activated) {
        writeLine("ERROR: Could not get app from notification");
        return;
    }
    // Asked again on each activation, since the user can withdraw the permission while the
    // observers are in place.
    if (!accessibility_.isProcessTrusted()) {
        controller_.watchPermissions();
        writeLine("ERROR: Accessibility permissions not granted");
        return;
    }
    // Comes before the observing below, so the cleanup does not run over registrations this pass
    // has just added.
    closeButtons_.cleanupObservers();
    controller_.updateIcon(displayName(*activated));
    // An application often opens or closes windows just after coming to the front; looking again
    // later catches the state it settles in, and makes its icon the last one shown.
    std::weak_ptr<const bool> alive = alive_;
    // Nothing here cancels the timer, so it may fire after this object is gone. The lambda holds
    // only a weak reference to alive_ and checks it before using `this`; capturing a shared one
    // would keep the token alive and defeat the test. `activated` is captured by value because the
    // notification does not last until then.
    runLoop_.scheduleTimer(kReobserveDelay, platform::TimerRepeat::Once,
                           [this, alive, activated](platform::Timer&) {
                               if (!alive.expired()) {
                                   closeButtons_.observeApplicationWindows(activated);
                               }
                           });
    // Covers the other running applications as well as the activated one, which therefore gets an
    // immediate look besides the delayed one.
    for (const auto& app : workspace_.runningApplications()) {
        // processId_ is a reference, so the pid skipped is the one the owner holds at this moment.
        if (app->processIdentifier() == processId_) {
            continue;
        }
        closeButtons_.observeApplicationWindows(app);
    }
}

// The application is only checked for presence; which one quit does not matter, because the call
// below covers all of them.
void AppTracking::applicationTerminate(const platform::WorkspaceNotification& notification) {
    if (!notification.application) {
        writeLine("ERROR: Could not get app from notification");
        return;
    }
    // Trust is not asked here: dropping the quit application's registrations costs nothing.
    closeButtons_.monitorAllApps();
}

void AppTracking::writeLine(const std::string& line) {
    output_.writeLine(line);
}

}  // namespace wl::watch
