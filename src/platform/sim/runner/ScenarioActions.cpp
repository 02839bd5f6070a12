/*
 * Carries out parsed scenario steps, one function per command, by handing the step's arguments to
 * session.sim and reporting the outcome as a StepResult. Arguments are read by position from the
 * step's per-kind lists, mostly with no length check, so a handler depends on its command's
 * pattern having supplied them. Named applications and windows are also noted in the session, with
 * their pids and close button rectangles, for later steps to find their targets. A missing window,
 * switch or menu item gives Error, not Unmet, since nothing here tests an expectation.
 */
#include "app/Main.h"
#include "platform/sim/runner/ScenarioSession.h"

// The actions a scenario performs on the simulated desktop and the system running on it.
namespace wl::sim::scenario::actions {

namespace {

std::string appText(const AppRef& app) {
    return app.name ? "'" + *app.name + "'" : "pid " + std::to_string(app.pid);
}

// The first two numbers are the origin, the last two the size.
Rect rectFrom(const Step& step) {
    return Rect{{step.numbers[0], step.numbers[1]}, {step.numbers[2], step.numbers[3]}};
}

// Looks up the application's window and runs the action on it at once, before returning, so the
// callers' lambdas may capture the step and session by reference. With no window the action is not
// run and the step is an error.
StepResult withWindow(Session& session, const Step& step,
                      const std::function<void(WindowId)>& action) {
    auto window = session.windowOf(session.pid(step.apps[0]));
    if (!window) {
        return StepResult::error(appText(step.apps[0]) + " has no window");
    }
    action(*window);
    return StepResult::done();
}

StepResult withSwitch(platform::ui::Switch* control, const std::string& what, bool on) {
    if (!control) {
        return StepResult::error("the current menu has no " + what);
    }
    // The state is set before perform() so that whatever it triggers finds the new value. It is
    // not compared with the old one, so turning on a switch that is already on still performs it.
    control->state = on ? platform::ui::ControlState::On : platform::ui::ControlState::Off;
    control->perform();
    return StepResult::done();
}

}  // namespace

StepResult launch(Session& session, const Step&) {
    // Set before main runs, so that it already holds during start-up.
    session.launched = true;
    app::main(session.sim);
    return StepResult::done();
}

StepResult advance(Session& session, const Step& step) {
    if (step.numbers[0] < 0) {
        return StepResult::error("time does not run backwards");
    }
    session.sim.advance(step.numbers[0]);
    return StepResult::done();
}

StepResult idle(Session& session, const Step&) {
    session.sim.runUntilIdle();
    return StepResult::done();
}

StepResult trust(Session& session, const Step& step) {
    session.sim.setTrusted(step.switches[0]);
    return StepResult::done();
}

StepResult trustAtQuery(Session& session, const Step& step) {
    if (step.integers[0] < 1) {
        return StepResult::error("the query is counted from 1 (the next one)");
    }
    session.sim.setTrustedAfterQueries(step.switches[0], static_cast<int>(step.integers[0]));
    return StepResult::done();
}

StepResult app(Session& session, const Step& step) {
    // The text is both the application's name and the key for later steps. Declaring the same name
    // twice repoints it: if the first got pid 100 and the second 101, the name now means 101 and
    // the first is reachable by pid only.
    session.pids[step.texts[0]] = session.sim.launchApplication(step.texts[0]);
    return StepResult::done();
}

StepResult appUnnamed(Session& session, const Step&) {
    // With no name there is no entry in session.pids, so later steps have to give the pid.
    session.sim.launchApplication(std::nullopt);
    return StepResult::done();
}

StepResult window(Session& session, const Step& step) {
    Pid pid = session.pid(step.apps[0]);
    Rect button = rectFrom(step);
    WindowId id = session.sim.addWindow(pid, button);
    // Replaces the entry of an earlier window, while closeButtons is keyed by window and keeps a
    // rectangle for each.
    session.lastWindows[pid] = id;
    session.closeButtons[id] = button;
    return StepResult::done();
}

StepResult moveButton(Session& session, const Step& step) {
    return withWindow(session, step, [&](WindowId window) {
        session.sim.moveCloseButton(window, rectFrom(step));
        // The session's copy has to follow the move, because pressButton aims by it and would
        // otherwise press the old place.
        session.closeButtons[window] = rectFrom(step);
    });
}

StepResult removeWindow(Session& session, const Step& step) {
    StepResult result =
        withWindow(session, step, [&](WindowId window) { session.sim.removeWindow(window); });
    session.lastWindows.erase(session.pid(step.apps[0]));
    return result;
}

StepResult press(Session& session, const Step& step) {
    session.sim.press({step.numbers[0], step.numbers[1]});
    return StepResult::done();
}

// A press in the middle of the close button, in the bottom-left-origin coordinates of presses.
StepResult pressButton(Session& session, const Step& step) {
    auto screen = session.sim.screens().mainScreenFrame();
    if (!screen) {
        return StepResult::error("there is no screen to press on");
    }
    return withWindow(session, step, [&](WindowId window) {
        // Close button rectangles are measured from the top. An origin of (10, 20) with size 14 by
        // 16 has its middle at (17, 28); on a screen 900 high that is 872 from the bottom, which
        // is what a press expects.
        Rect button = session.closeButtons[window];
        Point middle{button.origin.x + button.size.width / 2,
                     button.origin.y + button.size.height / 2};
        session.sim.press(platform::flipVertically(middle, screen->size.height));
    });
}

StepResult pressOwnMenu(Session& session, const Step& step) {
    session.sim.pressOnOwnMenu({step.numbers[0], step.numbers[1]});
    return StepResult::done();
}

StepResult close(Session& session, const Step& step) {
    return withWindow(session, step,
                      [&](WindowId window) { session.sim.closeButtonValueChanged(window); });
}

StepResult activate(Session& session, const Step& step) {
    session.sim.activateApplication(session.pid(step.apps[0]));
    return StepResult::done();
}

StepResult activateNothing(Session& session, const Step&) {
    session.sim.postActivationWithoutApplication();
    return StepResult::done();
}

StepResult quit(Session& session, const Step& step) {
    session.sim.quitApplication(session.pid(step.apps[0]));
    return StepResult::done();
}

StepResult quitNothing(Session& session, const Step&) {
    session.sim.postTerminationWithoutApplication();
    return StepResult::done();
}

StepResult appsHonourQuit(Session& session, const Step& step) {
    session.sim.setApplicationsHonourTermination(step.switches[0]);
    return StepResult::done();
}

StepResult menuOpen(Session& session, const Step&) {
    session.sim.setMenuTracking(MenuTracking::Open);
    return StepResult::done();
}

StepResult menuClose(Session& session, const Step&) {
    session.sim.setMenuTracking(MenuTracking::Closed);
    return StepResult::done();
}

StepResult toggleEnable(Session& session, const Step& step) {
    return withSwitch(session.sim.globalSwitch(), "global switch", step.switches[0]);
}

StepResult toggleApp(Session& session, const Step& step) {
    // Takes a plain text, not an application reference, so it can ask for the switch of an
    // application that the scenario never declared.
    return withSwitch(session.sim.applicationSwitch(step.texts[0]),
                      "switch for '" + step.texts[0] + "'", step.switches[0]);
}

StepResult choose(Session& session, const Step& step) {
    platform::ui::MenuItem* item = session.sim.menuItemTitled(step.texts[0]);
    if (!item) {
        return StepResult::error("the current menu has no item titled '" + step.texts[0] + "'");
    }
    item->perform();
    return StepResult::done();
}

StepResult setDefault(Session& session, const Step& step) {
    // No value means `absent`: the key itself is removed, which differs from storing an empty
    // value under it.
    if (step.value) {
        session.sim.setDefault(step.texts[0], *step.value);
    } else {
        session.sim.removeDefault(step.texts[0]);
    }
    return StepResult::done();
}

StepResult installed(Session& session, const Step& step) {
    session.sim.addInstalledEntry(step.texts[0]);
    return StepResult::done();
}

StepResult uninstalled(Session& session, const Step& step) {
    session.sim.removeInstalledEntry(step.texts[0]);
    return StepResult::done();
}

StepResult remote(Session& session, const Step& step) {
    std::optional<std::string> value;
    // The value is optional: a lone key passes none, which is not the same as an empty text.
    if (step.texts.size() > 1) {
        value = step.texts[1];
    }
    session.sim.setRemoteValue(step.texts[0], value);
    return StepResult::done();
}

StepResult remoteFail(Session& session, const Step& step) {
    std::optional<std::string> description;
    if (!step.texts.empty()) {
        description = step.texts[0];
    }
    session.sim.setRemoteFetchFailure(description);
    return StepResult::done();
}

StepResult remoteOk(Session& session, const Step&) {
    session.sim.setRemoteFetchSuccess();
    return StepResult::done();
}

StepResult remoteDelay(Session& session, const Step& step) {
    session.sim.setRemoteFetchDelay(step.numbers[0]);
    return StepResult::done();
}

StepResult remoteThread(Session& session, const Step& step) {
    // The argument arrives as free text, so its two permitted words are checked here; the match is
    // exact, and Main is an error.
    if (step.texts[0] == "main") {
        session.sim.setRemoteCompletionThread(CompletionThread::Main);
    } else if (step.texts[0] == "worker") {
        session.sim.setRemoteCompletionThread(CompletionThread::Worker);
    } else {
        return StepResult::error("expected main or worker, found '" + step.texts[0] + "'");
    }
    return StepResult::done();
}

StepResult screen(Session& session, const Step& step) {
    session.sim.setMainScreen(Size{step.numbers[0], step.numbers[1]});
    return StepResult::done();
}

StepResult screenNone(Session& session, const Step&) {
    session.sim.setMainScreen(std::nullopt);
    return StepResult::done();
}

StepResult fail(Session& session, const Step& step) {
    // The call is dereferenced unchecked, so the command's pattern has to contain CALL. A line
    // that names no failure kind injects FailureKind::Error, the default in Step.
    session.sim.injectFailure(session.pid(step.apps[0]), *step.call, step.failureKind);
    return StepResult::done();
}

StepResult unfail(Session& session, const Step& step) {
    session.sim.clearFailure(session.pid(step.apps[0]), *step.call);
    return StepResult::done();
}

StepResult version(Session& session, const Step& step) {
    session.sim.setShortVersion(step.texts[0]);
    return StepResult::done();
}

StepResult versionNone(Session& session, const Step&) {
    session.sim.setShortVersion(std::nullopt);
    return StepResult::done();
}

StepResult osVersion(Session& session, const Step& step) {
    session.sim.setOperatingSystemVersion(static_cast<int>(step.integers[0]),
                                          static_cast<int>(step.integers[1]),
                                          static_cast<int>(step.integers[2]));
    return StepResult::done();
}

StepResult loginError(Session& session, const Step& step) {
    std::optional<std::string> description;
    if (!step.texts.empty()) {
        description = step.texts[0];
    }
    session.sim.setLoginRegistrationError(description);
    return StepResult::done();
}

StepResult alertAnswers(Session& session, const Step& step) {
    session.sim.setNextAlertAnswers({step.integers.begin(), step.integers.end()});
    return StepResult::done();
}

StepResult statusItemWithoutButton(Session& session, const Step&) {
    // A status item gets or lacks its button in its constructor, so items that already exist do
    // not change.
    session.sim.setStatusItemHasButton(false);
    return StepResult::done();
}

}  // namespace wl::sim::scenario::actions
