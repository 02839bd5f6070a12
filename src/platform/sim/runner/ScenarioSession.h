#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/runner/Scenario.h"

namespace wl::sim::scenario {

// A running scenario: the simulated desktop, the names the scenario gave, and how far the
// expectations have read the recorded output and alerts.
class Session {
public:
    explicit Session(std::ostream& transcript) : transcript_(transcript) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Lets the desktop run until nothing is left to do now (worker completions included), then
    // writes the output lines that appeared to the transcript.
    void settle();

    // The pid of an application reference.
    Pid pid(const AppRef& app) const;
    // The last window added for the application, or none.
    std::optional<WindowId> windowOf(Pid pid) const;
    // How a switch tag reads in a menu dump: the catalogue name it resolves to, quoted.
    std::string tagName(std::int64_t tag);

    SimDesktop sim;
    std::map<std::string, Pid> pids;
    std::map<Pid, WindowId> lastWindows;
    std::map<WindowId, Rect> closeButtons;
    bool launched = false;
    std::size_t linesMatched = 0;
    std::size_t alertsMatched = 0;

private:
    std::ostream& transcript_;
    std::size_t linesPrinted_ = 0;
};

// The handlers behind the commands.
namespace actions {
StepResult launch(Session&, const Step&);
StepResult advance(Session&, const Step&);
StepResult idle(Session&, const Step&);
StepResult trust(Session&, const Step&);
StepResult trustAtQuery(Session&, const Step&);
StepResult app(Session&, const Step&);
StepResult appUnnamed(Session&, const Step&);
StepResult window(Session&, const Step&);
StepResult moveButton(Session&, const Step&);
StepResult removeWindow(Session&, const Step&);
StepResult press(Session&, const Step&);
StepResult pressButton(Session&, const Step&);
StepResult pressOwnMenu(Session&, const Step&);
StepResult close(Session&, const Step&);
StepResult activate(Session&, const Step&);
StepResult activateNothing(Session&, const Step&);
StepResult quit(Session&, const Step&);
StepResult quitNothing(Session&, const Step&);
StepResult appsHonourQuit(Session&, const Step&);
StepResult menuOpen(Session&, const Step&);
StepResult menuClose(Session&, const Step&);
StepResult toggleEnable(Session&, const Step&);
StepResult toggleApp(Session&, const Step&);
StepResult choose(Session&, const Step&);
StepResult setDefault(Session&, const Step&);
StepResult installed(Session&, const Step&);
StepResult uninstalled(Session&, const Step&);
StepResult remote(Session&, const Step&);
StepResult remoteFail(Session&, const Step&);
StepResult remoteOk(Session&, const Step&);
StepResult remoteDelay(Session&, const Step&);
StepResult remoteThread(Session&, const Step&);
StepResult screen(Session&, const Step&);
StepResult screenNone(Session&, const Step&);
StepResult fail(Session&, const Step&);
StepResult unfail(Session&, const Step&);
StepResult version(Session&, const Step&);
StepResult versionNone(Session&, const Step&);
StepResult osVersion(Session&, const Step&);
StepResult loginError(Session&, const Step&);
StepResult alertAnswers(Session&, const Step&);
StepResult statusItemWithoutButton(Session&, const Step&);
}  // namespace actions

namespace expectations {
StepResult line(Session&, const Step&);
StepResult skipTo(Session&, const Step&);
StepResult noMoreLines(Session&, const Step&);
StepResult terminated(Session&, const Step&);
StepResult notTerminated(Session&, const Step&);
StepResult running(Session&, const Step&);
StepResult notRunning(Session&, const Step&);
StepResult icon(Session&, const Step&);
StepResult storedDefault(Session&, const Step&);
StepResult menu(Session&, const Step&);
StepResult noMenu(Session&, const Step&);
StepResult url(Session&, const Step&);
StepResult noUrls(Session&, const Step&);
StepResult alert(Session&, const Step&);
StepResult noMoreAlerts(Session&, const Step&);
StepResult quitRequested(Session&, const Step&);
StepResult enableSwitch(Session&, const Step&);
StepResult appSwitch(Session&, const Step&);
StepResult observers(Session&, const Step&);
StepResult timers(Session&, const Step&);
StepResult fetches(Session&, const Step&);
}  // namespace expectations

}  // namespace wl::sim::scenario
