/*
 * Compares what a scenario step expects with what the simulated system shows, and returns either a
 * done result or an unmet one with a message. Output lines and alerts are read through two cursors
 * kept in the session, linesMatched and alertsMatched, which move on only when a check succeeds,
 * so these checks depend on the order of the steps. The other checks look at the present state or
 * at the whole record so far and move no cursor.
 */
#include <algorithm>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/Main.h"
#include "platform/sim/runner/Escapes.h"
#include "platform/sim/runner/ScenarioSession.h"
#include "platform/sim/runner/StoredValues.h"

// The expectations a scenario checks. An unmet one says what was expected and what was there.
namespace wl::sim::scenario::expectations {

namespace {

std::string q(std::string_view text) {
    return quotedForDisplay(text);
}

// The pid comes in separately because a reference by name carries pid 0 until the session resolves
// it. A named one reads like 'Editor' (pid 42), a bare one like (pid 42).
std::string appText(const AppRef& app, Pid pid) {
    return (app.name ? "'" + *app.name + "' " : std::string()) + "(pid " + std::to_string(pid) +
           ")";
}

// Both texts are built before the call, even when the check is met, so callers must guard
// expressions such as urls[0] that are valid only on failure.
StepResult check(bool met, const std::string& expected, const std::string& found) {
    if (met) {
        return StepResult::done();
    }
    return StepResult::unmet("expected " + expected + "\n  found " + found);
}

std::string nextLines(const std::vector<std::string>& lines, std::size_t from) {
    if (from >= lines.size()) {
        return "no further line";
    }
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        text += "\n    " + q(lines[i]);
    }
    return std::to_string(lines.size() - from) + " further line(s):" + text;
}

// A newline at the end of the dump adds no empty last line: two lines that each end in a newline
// give two entries.
std::vector<std::string> splitDump(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream stream(dump);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string indented(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += "\n    " + line;
    }
    return text;
}

// The applications folder is a fresh temporary directory each run; dumps name it "$APPS".
std::string withFolderPlaceholder(std::string text, const std::string& folder) {
    // An empty search text is found at every position, so the loop below would never end.
    if (folder.empty()) {
        return text;
    }
    // The search resumes 5 characters on, the length of "$APPS", so inserted text is not searched
    // again.
    for (std::size_t at = text.find(folder); at != std::string::npos;
         at = text.find(folder, at + 5)) {
        text.replace(at, folder.size(), "$APPS");
    }
    return text;
}

StepResult switchState(platform::ui::Switch* control, const std::string& what, bool on) {
    if (!control) {
        return StepResult::unmet("expected " + what + " in the current menu\n  found none");
    }
    // Any state other than On counts as off.
    bool isOn = control->state == platform::ui::ControlState::On;
    return check(isOn == on, what + (on ? " on" : " off"), isOn ? "on" : "off");
}

// The comparison is made in signed 64 bits, so an expected -1 stays -1 and is unmet against 0
// instead of turning into a huge unsigned number.
StepResult count(std::int64_t expected, std::size_t actual, const std::string& what) {
    return check(static_cast<std::int64_t>(actual) == expected,
                 std::to_string(expected) + " " + what, std::to_string(actual));
}

}  // namespace

StepResult line(Session& session, const Step& step) {
    const auto& lines = session.sim.outputLines();
    const std::string& expected = step.texts[0];
    // The bound is tested first, since the cursor may stand just past the last line.
    if (session.linesMatched < lines.size() && lines[session.linesMatched] == expected) {
        ++session.linesMatched;
        return StepResult::done();
    }
    return check(false, "next line " + q(expected), nextLines(lines, session.linesMatched));
}

StepResult skipTo(Session& session, const Step& step) {
    const auto& lines = session.sim.outputLines();
    auto from = lines.begin() + static_cast<std::ptrdiff_t>(session.linesMatched);
    auto found = std::find(from, lines.end(), step.texts[0]);
    if (found == lines.end()) {
        return check(false, "a later line " + q(step.texts[0]),
                     nextLines(lines, session.linesMatched));
    }
    // Skipped lines are spent too: with the cursor at 1 and the match at index 4, the cursor
    // becomes 5, and indices 1 to 3 can no longer be matched.
    session.linesMatched = static_cast<std::size_t>(found - lines.begin()) + 1;
    return StepResult::done();
}

StepResult noMoreLines(Session& session, const Step&) {
    const auto& lines = session.sim.outputLines();
    return check(session.linesMatched >= lines.size(), "no further line",
                 nextLines(lines, session.linesMatched));
}

// Looks through all requests made so far and uses none up, so the same request can meet this step
// again later.
StepResult terminated(Session& session, const Step& step) {
    Pid pid = session.pid(step.apps[0]);
    const auto& requests = session.sim.terminationRequests();
    bool asked = std::find(requests.begin(), requests.end(), pid) != requests.end();
    return check(asked, "a termination request for " + appText(step.apps[0], pid), "none");
}

StepResult notTerminated(Session& session, const Step& step) {
    Pid pid = session.pid(step.apps[0]);
    const auto& requests = session.sim.terminationRequests();
    auto asked = std::count(requests.begin(), requests.end(), pid);
    return check(asked == 0, "no termination request for " + appText(step.apps[0], pid),
                 std::to_string(asked));
}

StepResult running(Session& session, const Step& step) {
    Pid pid = session.pid(step.apps[0]);
    return check(session.sim.isRunning(pid), appText(step.apps[0], pid) + " running",
                 "it has exited");
}

StepResult notRunning(Session& session, const Step& step) {
    Pid pid = session.pid(step.apps[0]);
    return check(!session.sim.isRunning(pid), appText(step.apps[0], pid) + " exited",
                 "it is running");
}

StepResult icon(Session& session, const Step& step) {
    std::string shown = session.sim.statusIcon();
    return check(shown == step.texts[0], "status icon " + q(step.texts[0]), q(shown));
}

StepResult storedDefault(Session& session, const Step& step) {
    auto stored = session.sim.storedDefault(step.texts[0]);
    // An empty step value stands for "absent" in the scenario, so the key must then have nothing
    // stored.
    std::string expected = step.value ? describeValue(*step.value) : "absent";
    std::string found = stored ? describeValue(*stored) : "absent";
    // Values are compared only when both exist; otherwise the step is met only if both are
    // missing. An expected int 3 with nothing stored gives false.
    bool same = step.value && stored ? sameValue(*step.value, *stored) : !step.value && !stored;
    return check(same, "default " + q(step.texts[0]) + " " + expected, found);
}

StepResult menu(Session& session, const Step& step) {
    auto current = session.sim.currentMenu();
    if (!current) {
        return StepResult::unmet("expected a menu\n  found none");
    }
    // The folder is replaced in the whole dump first, so the block in the scenario must write
    // $APPS too. Tags are shown through the session, which gives an application name in quotes or
    // "?" and the number.
    auto dumped = splitDump(withFolderPlaceholder(
        SimDesktop::dumpMenu(*current,
                             [&session](std::int64_t tag) { return session.tagName(tag); }),
        session.sim.fileListing().applicationsFolderPath()));
    // The dump escapes what cannot be shown; compare the texts the escapes stand for.
    std::vector<std::string> actual;
    for (const auto& dumpLine : dumped) {
        std::string error;
        // A line that cannot be unescaped is compared as it stands, and the error text is dropped.
        actual.push_back(unescape(dumpLine, error).value_or(dumpLine));
    }
    if (actual == step.block) {
        return StepResult::done();
    }
    std::size_t first = 0;
    while (first < actual.size() && first < step.block.size() &&
           actual[first] == step.block[first]) {
        ++first;
    }
    return StepResult::unmet("the menu differs at its line " + std::to_string(first + 1) +
                             "\n  expected:" + indented(step.block) +
                             "\n  found:" + indented(dumped));
}

StepResult noMenu(Session& session, const Step&) {
    return check(!session.sim.currentMenu(), "no menu", "a menu");
}

StepResult url(Session& session, const Step& step) {
    const auto& urls = session.sim.openedURLs();
    // Order and number do not matter: one opening of this URL anywhere in the record is enough.
    bool opened = std::find(urls.begin(), urls.end(), step.texts[0]) != urls.end();
    std::string found = urls.empty() ? "none opened" : "";
    for (const auto& each : urls) {
        found += "\n    " + q(each);
    }
    return check(opened, "opened URL " + q(step.texts[0]), found);
}

StepResult noUrls(Session& session, const Step&) {
    const auto& urls = session.sim.openedURLs();
    // The text for a failure is built in every case, so the empty list must be ruled out before
    // urls[0] is read.
    return check(urls.empty(), "no opened URL",
                 urls.empty() ? "" : std::to_string(urls.size()) + ", first " + q(urls[0]));
}

StepResult alert(Session& session, const Step& step) {
    const auto& alerts = session.sim.alertsShown();
    // Running out of alerts is handled here because the code below indexes with the cursor.
    if (session.alertsMatched >= alerts.size()) {
        return check(false, "an alert " + q(step.texts[0]), "no further alert");
    }
    const auto& shown = alerts[session.alertsMatched].alert;
    // The second text is optional; without it the informative text is not compared.
    bool same = shown.messageText == step.texts[0] &&
                (step.texts.size() < 2 || shown.informativeText == step.texts[1]);
    std::string expected = q(step.texts[0]);
    if (step.texts.size() > 1) {
        expected += " " + q(step.texts[1]);
    }
    if (same) {
        ++session.alertsMatched;
    }
    return check(same, "the next alert " + expected,
                 q(shown.messageText) + " " + q(shown.informativeText));
}

StepResult noMoreAlerts(Session& session, const Step&) {
    const auto& alerts = session.sim.alertsShown();
    return check(session.alertsMatched >= alerts.size(), "no further alert",
                 alerts.size() > session.alertsMatched
                     ? q(alerts[session.alertsMatched].alert.messageText)
                     : "");
}

StepResult quitRequested(Session& session, const Step&) {
    return check(session.sim.quitRequested(), "the system asked to quit", "it did not");
}

StepResult enableSwitch(Session& session, const Step& step) {
    return switchState(session.sim.globalSwitch(), "the global switch", step.switches[0]);
}

StepResult appSwitch(Session& session, const Step& step) {
    return switchState(session.sim.applicationSwitch(step.texts[0]),
                       "the switch for " + q(step.texts[0]), step.switches[0]);
}

StepResult observers(Session& session, const Step& step) {
    return count(step.integers[0], session.sim.registeredNotificationCount(),
                 "observer(s) with a notification");
}

StepResult timers(Session& session, const Step& step) {
    return count(step.integers[0], session.sim.activeTimerCount(), "active timer(s)");
}

StepResult fetches(Session& session, const Step& step) {
    return count(step.integers[0], static_cast<std::size_t>(session.sim.remoteFetchCount()),
                 "remote fetch(es)");
}

}  // namespace wl::sim::scenario::expectations
