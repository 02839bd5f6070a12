#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"

namespace wl::sim::detail {

// An element handed out by the simulated accessibility service. Windows and close buttons are
// created once per window, so that the same window always gives the same element.
class SimElement : public platform::Element {
public:
    enum class Kind { Application, Window, CloseButton };
    SimElement(Kind kind, Pid pid, WindowId window) : kind(kind), pid(pid), window(window) {}
    const Kind kind;
    const Pid pid;
    const WindowId window;  // 0 for an application
};

struct SimWindow {
    WindowId id = 0;
    Pid pid = 0;
    Rect closeButton;
    Size size;
    std::shared_ptr<SimElement> element;
    std::shared_ptr<SimElement> button;
};

class SimRunningApplication : public platform::RunningApplication {
public:
    // `requestTermination` answers whether the request reached the application.
    SimRunningApplication(Pid pid, std::optional<std::string> name,
                          std::function<platform::TerminationResult(Pid)> requestTermination)
        : pid_(pid), name_(std::move(name)), requestTermination_(std::move(requestTermination)) {}
    Pid processIdentifier() const override { return pid_; }
    std::optional<std::string> localizedName() const override { return name_; }
    platform::TerminationResult terminate() override {
        return requestTermination_ ? requestTermination_(pid_)
                                   : platform::TerminationResult::refused("it has already quit");
    }
    // Called when the desktop goes away before the core lets go of this object.
    void detach() { requestTermination_ = nullptr; }

private:
    Pid pid_;
    std::optional<std::string> name_;
    std::function<platform::TerminationResult(Pid)> requestTermination_;
};

// The scripted applications and their windows, shared by the accessibility service and the
// workspace. Every lookup is by key, so that a desktop with many applications costs each query
// only what it answers.
class SimWorld {
public:
    using Applications = std::map<Pid, std::shared_ptr<SimRunningApplication>>;

    std::map<std::pair<Pid, AXCall>, FailureKind> failures;

    // A new application with the next pid; pids only grow, so applications keep launch order.
    Pid launch(std::optional<std::string> name,
               std::function<platform::TerminationResult(Pid)> requestTermination);
    // Removes the application and its windows; nullptr when it was not running.
    std::shared_ptr<SimRunningApplication> quit(Pid pid);
    const Applications& running() const { return running_; }
    std::shared_ptr<SimRunningApplication> application(Pid pid) const;
    bool isRunning(Pid pid) const { return running_.contains(pid); }

    // A new window with the next id; ids only grow, so windows keep creation order.
    WindowId addWindow(Pid pid, Rect closeButton, Size size);
    void removeWindow(WindowId id);
    // nullptr for a window that is gone.
    const SimWindow* window(WindowId id) const;
    SimWindow* window(WindowId id);
    // The windows of `pid` in creation order; empty for an unknown pid.
    const std::set<WindowId>& windowsOf(Pid pid) const;

    std::optional<FailureKind> failure(Pid pid, AXCall call) const;

private:
    Applications running_;
    // Order lives in the per-owner sets; this only finds a window by id.
    std::unordered_map<WindowId, SimWindow> windows_;
    std::map<Pid, std::set<WindowId>> windowsByPid_;
    const std::set<WindowId> noWindows_;
    Pid nextPid_ = 100;
    WindowId nextWindow_ = 1;
};

}  // namespace wl::sim::detail
