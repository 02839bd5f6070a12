/*
 * Plays the part of the workspace service on top of SimWorld, which owns the list of running
 * applications. A request made through an application's terminate() comes back here, is checked
 * and recorded, and if honoured queues a quit; the quit removes the application at once and queues
 * its notification. Observers therefore hear of it two queued tasks after the request, when the
 * application is already gone from the list.
 */
#include "platform/sim/SimWorkspace.h"

#include "platform/sim/SimImage.h"

namespace wl::sim::detail {

SimWorkspace::~SimWorkspace() {
    // The termination callback given out in launch captures this object, and a running application
    // can be held elsewhere for longer; detaching makes its terminate() refuse instead of calling
    // back.
    for (const auto& [pid, app] : world_.running()) {
        app->detach();
    }
}

std::vector<platform::RunningApplicationRef> SimWorkspace::runningApplications() {
    std::vector<platform::RunningApplicationRef> applications;
    applications.reserve(world_.running().size());
    for (const auto& [pid, app] : world_.running()) {
        applications.push_back(app);
    }
    return applications;
}

platform::HandlerList<platform::WorkspaceNotification>& SimWorkspace::handlers(
    platform::WorkspaceEvent event) {
    // Any event other than activation goes to the termination list.
    return event == platform::WorkspaceEvent::DidActivateApplication ? activationHandlers_
                                                                     : terminationHandlers_;
}

platform::Subscription SimWorkspace::addObserver(
    platform::WorkspaceEvent event,
    std::function<void(const platform::WorkspaceNotification&)> handler) {
    return handlers(event).add(std::move(handler));
}

platform::ImageRef SimWorkspace::iconForFile(const std::string& path) {
    iconRequests.push_back(path);
    return std::make_shared<SimImage>("icon:" + path, Size{32, 32});
}

bool SimWorkspace::openURL(const std::string& url) {
    openedURLs.push_back(url);
    return true;
}

Pid SimWorkspace::launch(std::optional<std::string> name) {
    return world_.launch(std::move(name),
                         [this](Pid target) { return requestTermination(target); });
}

platform::TerminationResult SimWorkspace::requestTermination(Pid pid) {
    if (!world_.isRunning(pid)) {
        return platform::TerminationResult::refused("it has already quit");
    }
    if (const auto refusal = refusals_.find(pid); refusal != refusals_.end()) {
        return platform::TerminationResult::refused(refusal->second);
    }
    // Only requests that got past both refusals are recorded. Two requests made before the queue
    // runs are both recorded, but the second quit finds nothing and posts nothing.
    terminationRequests.push_back(pid);
    if (honourTermination_) {
        runLoop_.dispatchAsync([this, pid] { quit(pid); });
    }
    return platform::TerminationResult::sent();
}

void SimWorkspace::quit(Pid pid) {
    auto app = world_.quit(pid);
    if (!app) {
        return;
    }
    post(platform::WorkspaceEvent::DidTerminateApplication, app);
}

void SimWorkspace::activate(Pid pid) {
    if (auto app = world_.application(pid)) {
        post(platform::WorkspaceEvent::DidActivateApplication, app);
    }
}

void SimWorkspace::post(platform::WorkspaceEvent event,
                        platform::RunningApplicationRef application) {
    runLoop_.dispatchAsync([this, event, application] {
        handlers(event).callAll(platform::WorkspaceNotification{application});
    });
}

}  // namespace wl::sim::detail
