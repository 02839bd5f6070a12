/*
 * Keeps three maps in step: applications by pid, windows by id, and each pid's window ids. Adding
 * a window fills both window maps, removing one clears it from both, and quitting an application
 * drops all of its windows as well. Lookups return null, empty or none for unknown keys instead of
 * failing.
 */
#include "platform/sim/SimWorld.h"

namespace wl::sim::detail {

Pid SimWorld::launch(std::optional<std::string> name,
                     std::function<platform::TerminationResult(Pid)> requestTermination) {
    Pid pid = nextPid_++;
    running_.emplace(pid, std::make_shared<SimRunningApplication>(pid, std::move(name),
                                                                  std::move(requestTermination)));
    return pid;
}

std::shared_ptr<SimRunningApplication> SimWorld::quit(Pid pid) {
    auto found = running_.find(pid);
    if (found == running_.end()) {
        return nullptr;
    }
    // Moved out before the erase so that the caller still gets the object, for instance to pass it
    // on in a notification.
    std::shared_ptr<SimRunningApplication> app = std::move(found->second);
    running_.erase(found);
    if (auto owned = windowsByPid_.find(pid); owned != windowsByPid_.end()) {
        for (WindowId id : owned->second) {
            windows_.erase(id);
        }
        windowsByPid_.erase(owned);
    }
    return app;
}

std::shared_ptr<SimRunningApplication> SimWorld::application(Pid pid) const {
    auto found = running_.find(pid);
    return found == running_.end() ? nullptr : found->second;
}

WindowId SimWorld::addWindow(Pid pid, Rect closeButton, Size size) {
    WindowId id = nextWindow_++;
    windows_[id] = SimWindow{
        id,
        pid,
        closeButton,
        size,
        std::make_shared<SimElement>(SimElement::Kind::Window, pid, id),
        std::make_shared<SimElement>(SimElement::Kind::CloseButton, pid, id),
    };
    windowsByPid_[pid].insert(id);
    return id;
}

void SimWorld::removeWindow(WindowId id) {
    auto found = windows_.find(id);
    if (found == windows_.end()) {
        return;
    }
    // No end check is needed, because addWindow puts every id in both maps; this holds as long as
    // nobody changes a window's pid through the mutable lookup.
    auto owned = windowsByPid_.find(found->second.pid);
    owned->second.erase(id);
    if (owned->second.empty()) {
        windowsByPid_.erase(owned);
    }
    windows_.erase(found);
}

const SimWindow* SimWorld::window(WindowId id) const {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

SimWindow* SimWorld::window(WindowId id) {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

// The reference points into the map, and removing the pid's last window or quitting it destroys
// that set; copy it before removing windows in a loop.
const std::set<WindowId>& SimWorld::windowsOf(Pid pid) const {
    auto found = windowsByPid_.find(pid);
    return found == windowsByPid_.end() ? noWindows_ : found->second;
}

std::optional<FailureKind> SimWorld::failure(Pid pid, AXCall call) const {
    auto found = failures.find({pid, call});
    if (found == failures.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace wl::sim::detail
