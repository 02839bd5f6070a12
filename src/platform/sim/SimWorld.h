#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
                          std::function<bool(Pid)> requestTermination)
        : pid_(pid), name_(std::move(name)), requestTermination_(std::move(requestTermination)) {}
    Pid processIdentifier() const override { return pid_; }
    std::optional<std::string> localizedName() const override { return name_; }
    bool terminate() override { return requestTermination_ && requestTermination_(pid_); }
    // Called when the desktop goes away before the core lets go of this object.
    void detach() { requestTermination_ = nullptr; }

private:
    Pid pid_;
    std::optional<std::string> name_;
    std::function<bool(Pid)> requestTermination_;
};

// The scripted applications and their windows, shared by the accessibility service and the
// workspace.
struct SimWorld {
    std::vector<std::shared_ptr<SimRunningApplication>> running;  // in launch order
    std::map<WindowId, SimWindow> windows;                        // in creation order
    std::map<std::pair<Pid, AXCall>, FailureKind> failures;
    Pid nextPid = 100;
    WindowId nextWindow = 1;

    std::shared_ptr<SimRunningApplication> application(Pid pid) const {
        for (const auto& app : running) {
            if (app->processIdentifier() == pid) {
                return app;
            }
        }
        return nullptr;
    }
    bool isRunning(Pid pid) const { return application(pid) != nullptr; }
    const SimWindow* window(WindowId id) const {
        auto found = windows.find(id);
        return found == windows.end() ? nullptr : &found->second;
    }
    std::optional<FailureKind> failure(Pid pid, AXCall call) const {
        auto found = failures.find({pid, call});
        if (found == failures.end()) {
            return std::nullopt;
        }
        return found->second;
    }
};

}  // namespace wl::sim::detail
