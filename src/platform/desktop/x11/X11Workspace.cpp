#include "platform/desktop/x11/X11Workspace.h"

#include <algorithm>
#include <utility>

#include "platform/desktop/GenericIcon.h"

namespace wl::desktop::x11 {

X11Workspace::X11Workspace(DesktopRunLoop& loop, ManagedWindows& windows, ApplicationNamer namer,
                           WorkspaceServices services, std::shared_ptr<const SignalPolicy> policy)
    : loop_(loop),
      windows_(windows),
      namer_(std::move(namer)),
      services_(std::move(services)),
      policy_(std::move(policy)) {
    windows_.addObserver(*this);
}

X11Workspace::~X11Workspace() {
    windows_.removeObserver(*this);
}

std::vector<platform::RunningApplicationRef> X11Workspace::runningApplications() {
    // The list is usually followed by reading every application's windows: bring the positions
    // the events left open up to date in one pipelined pass now, so those reads wait for nothing.
    windows_.refreshStalePositions();
    std::vector<platform::RunningApplicationRef> result;
    result.reserve(running_.size());
    for (const Follow& follow : running_) {
        result.push_back(follow.application);
    }
    return result;
}

std::shared_ptr<X11RunningApplication> X11Workspace::applicationWithPid(platform::Pid pid) const {
    const auto it = std::find_if(running_.begin(), running_.end(), [pid](const Follow& f) {
        return f.application->processIdentifier() == pid;
    });
    return it == running_.end() ? nullptr : it->application;
}

void X11Workspace::windowsManaged(const std::vector<const ManagedWindow*>& windows) {
    for (const ManagedWindow* window : windows) {
        const platform::Pid pid = window->facts.owner.pid;
        if (pid <= 0 || applicationWithPid(pid) != nullptr) {
            continue;
        }
        auto pidfd = Pidfd::open(pid);
        if (!pidfd) {
            continue;  // already gone: it never runs as far as anyone can tell
        }
        // Read now: the process may be gone by the time its name is wanted.
        std::string executable = executableOf(pid);
        auto application = std::make_shared<X11RunningApplication>(
            window->facts.owner, std::move(*pidfd),
            deferredDisplayName(namer_, window->facts.wmInstance, window->facts.wmClass,
                                std::move(executable)),
            policy_);
        Follow follow{application, {}};
        follow.exitWatch =
            loop_.watchReadable(application->pidfd().fd(), [this, pid] { applicationExited(pid); });
        running_.push_back(std::move(follow));
    }
}

void X11Workspace::windowWithdrawn(const ManagedWindow&) {
    // An application stays running after its last window closed, until its process exits.
}

void X11Workspace::activeWindowChanged(const ManagedWindow* window) {
    if (window == nullptr) {
        return;
    }
    const auto application = applicationWithPid(window->facts.owner.pid);
    // Switching between two windows of one application activates nothing.
    if (application == nullptr || application->processIdentifier() == lastActivated_) {
        return;
    }
    lastActivated_ = application->processIdentifier();
    post(platform::WorkspaceEvent::DidActivateApplication, application);
}

void X11Workspace::applicationExited(platform::Pid pid) {
    const auto it = std::find_if(running_.begin(), running_.end(), [pid](const Follow& f) {
        return f.application->processIdentifier() == pid;
    });
    if (it == running_.end()) {
        return;
    }
    // The application leaves the list before anyone hears of its end.
    Follow gone = std::move(*it);
    running_.erase(it);
    gone.exitWatch.cancel();
    if (lastActivated_ == pid) {
        lastActivated_ = 0;
    }
    post(platform::WorkspaceEvent::DidTerminateApplication, gone.application);
}

void X11Workspace::post(platform::WorkspaceEvent event,
                        const platform::RunningApplicationRef& application) {
    for (const auto& registered : handlers(event).snapshot()) {
        // A handler removed before its turn comes hears nothing.
        loop_.dispatchAsync([registered, application] {
            if (const auto handler = registered.lock()) {
                (*handler)(platform::WorkspaceNotification{application});
            }
        });
    }
}

platform::Subscription X11Workspace::addObserver(
    platform::WorkspaceEvent event,
    std::function<void(const platform::WorkspaceNotification&)> handler) {
    return handlers(event).add(std::move(handler));
}

X11Workspace::Handlers& X11Workspace::handlers(platform::WorkspaceEvent event) {
    return event == platform::WorkspaceEvent::DidActivateApplication ? activationHandlers_
                                                                     : terminationHandlers_;
}

platform::ImageRef X11Workspace::iconForFile(const std::string& path) {
    if (services_.iconForFile) {
        if (auto icon = services_.iconForFile(path)) {
            return icon;
        }
    }
    return std::make_shared<GenericIcon>(path);
}

bool X11Workspace::openURL(const std::string& url) {
    return services_.openURL ? services_.openURL(url) : false;
}

}  // namespace wl::desktop::x11
