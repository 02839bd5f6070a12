/*
 * Keeps the state that the steps of one scenario share, and brings the simulated system to rest
 * between them.
 */
#include "platform/sim/runner/ScenarioSession.h"

#include "app/AppDelegate.h"
#include "app/Main.h"
#include "core/Menu.h"
#include "platform/sim/runner/Escapes.h"

namespace wl::sim::scenario {

Session::~Session() {
    // The core holds subscriptions and items of the desktop: it goes first.
    if (launched) {
        app::destroyDelegate();
    }
}

void Session::settle() {
    // Either call may leave new work on the main queue, so both are repeated until it is empty.
    do {
        sim.waitForRemoteCompletions();
        sim.runUntilIdle();
    } while (sim.pendingMainQueueWork() > 0);
    const auto& lines = sim.outputLines();
    // The count of printed lines lets each line reach the transcript once; it is separate from
    // linesMatched, which the expectations move.
    for (; linesPrinted_ < lines.size(); ++linesPrinted_) {
        transcript_ << lines[linesPrinted_] << '\n';
    }
    transcript_.flush();
}

// Gives 0 for a name without a recorded pid.
Pid Session::pid(const AppRef& app) const {
    if (!app.name) {
        return app.pid;
    }
    auto found = pids.find(*app.name);
    return found == pids.end() ? 0 : found->second;
}

std::optional<WindowId> Session::windowOf(Pid pid) const {
    auto found = lastWindows.find(pid);
    if (found == lastWindows.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Without a delegate, a menu or a name for the tag it returns "?" and the number, such as ?7.
std::string Session::tagName(std::int64_t tag) {
    app::AppDelegate* delegate = app::delegate();
    if (delegate && *delegate->menu) {
        if (auto name = (*delegate->menu)->fetchAppNameByTag(tag)) {
            return quotedForDisplay(*name);
        }
    }
    return "?" + std::to_string(tag);
}

}  // namespace wl::sim::scenario
