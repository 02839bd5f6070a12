#include "platform/desktop/wayland/WaylandWorkspace.h"

#include <algorithm>
#include <utility>

#include "platform/desktop/GenericIcon.h"

namespace wl::desktop::wayland {

namespace {

// A Wayland window has no WM_CLASS instance; the desktop entry the Shell matched it to names the
// application best (its id, without the suffix).
std::string instanceForNaming(const ShellWindow& window) {
    if (!window.wmInstance.empty()) {
        return window.wmInstance;
    }
    constexpr std::string_view kSuffix = ".desktop";
    std::string id = window.appId;
    if (std::string_view(id).ends_with(kSuffix)) {
        id.resize(id.size() - kSuffix.size());
    }
    return id;
}

}  // namespace

WaylandWorkspace::WaylandWorkspace(DesktopRunLoop& loop, x11::ApplicationNamer namer,
                                   x11::WorkspaceServices services,
                                   std::shared_ptr<const x11::SignalPolicy> policy)
    : loop_(loop),
      namer_(std::move(namer)),
      services_(std::move(services)),
      policy_(std::move(policy)),
      activated_(loop),
      terminated_(loop) {}

WaylandWorkspace::~WaylandWorkspace() = default;

std::vector<platform::RunningApplicationRef> WaylandWorkspace::runningApplications() {
    std::vector<platform::RunningApplicationRef> result;
    result.reserve(running_.size());
    for (const Follow& follow : running_) {
        result.push_back(follow.application);
    }
    return result;
}

const WaylandWorkspace::Follow* WaylandWorkspace::followOf(platform::Pid pid) const {
    const auto it = std::find_if(running_.begin(), running_.end(), [pid](const Follow& f) {
        return f.application->processIdentifier() == pid;
    });
    return it == running_.end() ? nullptr : &*it;
}

void WaylandWorkspace::windowShown(const ShellWindow& window) {
    const platform::Pid pid = window.pid;
    if (pid <= 0 || followOf(pid) != nullptr) {
        return;
    }
    auto pidfd = x11::Pidfd::open(pid);
    if (!pidfd) {
        return;  // already gone: it never runs as far as anyone can tell
    }
    // The compositor knows the owner from the Wayland socket's peer, or Xwayland's record of the
    // X client: never from the client's word.
    const x11::WindowOwner owner{pid, x11::OwnerProof::XServer, {}};
    auto application = std::make_shared<x11::X11RunningApplication>(
        owner, std::move(*pidfd),
        x11::deferredDisplayName(namer_, instanceForNaming(window), window.wmClass,
                                 x11::executableOf(pid)),
        policy_);
    Follow follow{application, {}};
    follow.exitWatch =
        loop_.watchReadable(application->pidfd().fd(), [this, pid] { applicationExited(pid); });
    running_.push_back(std::move(follow));
}

void WaylandWorkspace::focusChanged(const ShellWindow* window) {
    if (window == nullptr) {
        return;
    }
    const Follow* follow = followOf(window->pid);
    // Moving between two windows of one application activates nothing.
    if (follow == nullptr || window->pid == lastActivated_) {
        return;
    }
    lastActivated_ = window->pid;
    activated_.post(platform::WorkspaceNotification{follow->application});
}

void WaylandWorkspace::applicationExited(platform::Pid pid) {
    const Follow* follow = followOf(pid);
    if (follow == nullptr) {
        return;
    }
    const auto it = running_.begin() + (follow - running_.data());
    // The application leaves the list before anyone hears of its end.
    Follow gone = std::move(*it);
    running_.erase(it);
    gone.exitWatch.cancel();
    if (lastActivated_ == pid) {
        lastActivated_ = 0;
    }
    terminated_.post(platform::WorkspaceNotification{gone.application});
}

platform::Subscription WaylandWorkspace::addObserver(
    platform::WorkspaceEvent event,
    std::function<void(const platform::WorkspaceNotification&)> handler) {
    return event == platform::WorkspaceEvent::DidActivateApplication
               ? activated_.add(std::move(handler))
               : terminated_.add(std::move(handler));
}

platform::ImageRef WaylandWorkspace::iconForFile(const std::string& path) {
    if (services_.iconForFile) {
        if (auto icon = services_.iconForFile(path)) {
            return icon;
        }
    }
    return std::make_shared<GenericIcon>(path);
}

bool WaylandWorkspace::openURL(const std::string& url) {
    return services_.openURL ? services_.openURL(url) : false;
}

}  // namespace wl::desktop::wayland
