#pragma once

#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Output.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "watch/Controller.h"
#include "watch/ObserverRegistration.h"

namespace wl::watch {

// The close button of every single-window application: its registrations, the decision when one
// reports a change, and the termination that follows. Holds no state of its own: the
// registrations live in the delegate's `observers`, the last press in its `clickLocation`, the
// screen size in its `screen`.
class CloseButtonWatch {
public:
    // `observers` is written here alone; `clickLocation` and `screen` are read when needed, never
    // kept. Observers are created with `buttonCallback`, which hands each callback back to
    // handleCloseClick.
    CloseButtonWatch(std::vector<ObserverRegistration>& observers,
                     const platform::Point& clickLocation, const platform::Size& screen,
                     Controller& controller, platform::ObserverCallback buttonCallback,
                     platform::Accessibility& accessibility, platform::Workspace& workspace,
                     platform::RunLoop& runLoop, platform::Application& application,
                     platform::Output& output);
    CloseButtonWatch(const CloseButtonWatch&) = delete;
    CloseButtonWatch& operator=(const CloseButtonWatch&) = delete;

    // Drops every registration, then observes every running application afresh.
    void monitorAllApps();
    // Observes the application's one window, if it has exactly one, and shows it in the status
    // icon. Our own application is never observed.
    void observeApplicationWindows(const platform::RunningApplicationRef& app);
    void observeAllWindows(const platform::ElementRef& appElement, const std::string& appName);
    // Registers for the window's close button; each step that fails writes its line and
    // registers nothing.
    void observeButton(const platform::ElementRef& window, const std::string& appName);
    // Takes every source off the run loop, then releases the registrations and their contexts.
    void cleanupObservers();
    // A registered close button reported a change: judges the last press against its rectangle
    // and, inside, terminates the owner when closing is on and the name is not excluded.
    void handleCloseClick(const CloseButtonContext* context);

private:
    void terminateOwner(platform::Pid owner, const std::string& appName);
    void writeLine(const std::string& line);

    std::vector<ObserverRegistration>& observers_;
    const platform::Point& clickLocation_;
    const platform::Size& screen_;
    Controller& controller_;
    platform::ObserverCallback buttonCallback_;
    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    platform::RunLoop& runLoop_;
    platform::Application& application_;
    platform::Output& output_;
};

}  // namespace wl::watch
