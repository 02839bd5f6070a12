#pragma once

#include <memory>

#include "platform/Accessibility.h"
#include "platform/EventMonitor.h"
#include "platform/Output.h"
#include "platform/RunLoop.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"
#include "watch/CloseButtonWatch.h"
#include "watch/Controller.h"

namespace wl::watch {

// Keeps the close-button registrations in step with the applications that run, and records where
// the user last pressed the left mouse button. Started once, when the process is first trusted;
// its registrations stay for the life of the process.
class AppTracking {
public:
    // `clickLocation` is written here alone, by the click monitor. An activation skips the
    // application whose pid is `processId`.
    AppTracking(platform::Point& clickLocation, const platform::Pid& processId,
                CloseButtonWatch& closeButtons, Controller& controller,
                platform::Accessibility& accessibility, platform::Workspace& workspace,
                platform::EventMonitor& eventMonitor, platform::RunLoop& runLoop,
                platform::Output& output);
    AppTracking(const AppTracking&) = delete;
    AppTracking& operator=(const AppTracking&) = delete;

    // Untrusted: starts the permission watch and nothing else. Trusted: observes every running
    // application, follows activations and terminations, and installs the click monitor.
    void observeActiveApplications();
    // Drops the registrations, observes every running application at once and the activated one
    // again two seconds later. Untrusted: starts the permission watch and says so instead.
    void applicationActivated(const platform::WorkspaceNotification& notification);
    // Observes every running application afresh.
    void applicationTerminate(const platform::WorkspaceNotification& notification);

private:
    void writeLine(const std::string& line);

    platform::Point& clickLocation_;
    const platform::Pid& processId_;
    CloseButtonWatch& closeButtons_;
    Controller& controller_;
    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::EventMonitor& eventMonitor_;
    platform::RunLoop& runLoop_;
    platform::Output& output_;
    // The re-observation timer holds only a weak reference to this, so that it never reaches
    // tracking that has been destroyed (tests and the scenario runner destroy the delegate).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    // Registrations that stay for the life of the process; held so each has its removal.
    platform::Subscription activationObserver_;
    platform::Subscription terminationObserver_;
    platform::Subscription clickMonitor_;
};

}  // namespace wl::watch
