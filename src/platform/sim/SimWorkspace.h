/*
 * Declares a workspace whose applications live in a borrowed SimWorld and whose notifications run
 * from a borrowed SimRunLoop, so both must outlive it. The overrides are what the simulated
 * system's client sees; the control methods change the world behind it, and the public vectors log
 * what was asked for.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/HandlerList.h"
#include "platform/sim/SimRunLoop.h"
#include "platform/sim/SimWorld.h"

namespace wl::sim::detail {

// Running applications, their notifications, file icons and opened URLs. Notifications are
// queued on the main queue, as a real workspace posts them from its own turn of the run loop.
class SimWorkspace : public platform::Workspace {
public:
    SimWorkspace(SimWorld& world, SimRunLoop& runLoop) : world_(world), runLoop_(runLoop) {}
    ~SimWorkspace() override;

    std::vector<platform::RunningApplicationRef> runningApplications() override;
    platform::Subscription addObserver(
        platform::WorkspaceEvent event,
        std::function<void(const platform::WorkspaceNotification&)> handler) override;
    platform::ImageRef iconForFile(const std::string& path) override;
    bool openURL(const std::string& url) override;

    // --- control
    Pid launch(std::optional<std::string> name);
    void quit(Pid pid);
    void activate(Pid pid);
    void post(platform::WorkspaceEvent event, platform::RunningApplicationRef application);
    void setHonourTermination(bool honour) { honourTermination_ = honour; }
    // Checked before a request is recorded or honoured, and kept for the life of the workspace; a
    // second call for the same pid replaces the reason.
    void refuseTermination(Pid pid, std::string reason) { refusals_[pid] = std::move(reason); }

    // Requests for running applications that were not refused, in order, including those ignored
    // while honourTermination_ is false.
    std::vector<Pid> terminationRequests;
    std::vector<std::string> openedURLs;
    std::vector<std::string> iconRequests;

private:
    platform::TerminationResult requestTermination(Pid pid);
    platform::HandlerList<platform::WorkspaceNotification>& handlers(platform::WorkspaceEvent event);

    SimWorld& world_;
    SimRunLoop& runLoop_;
    bool honourTermination_ = true;
    std::map<Pid, std::string> refusals_;
    platform::HandlerList<platform::WorkspaceNotification> activationHandlers_;
    platform::HandlerList<platform::WorkspaceNotification> terminationHandlers_;
};

}  // namespace wl::sim::detail
