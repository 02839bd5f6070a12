/*
 * Drives the close-button watch on a simulated desktop. A press sets the click position, the
 * button's change notification makes the handler judge that position against a recorded rectangle,
 * and a hit requests termination and rebuilds the registrations. Applications and injected
 * failures are set up before tracking starts, because registration happens there; the tests then
 * read the output lines, termination requests and run-loop sources. Two tables cover the
 * rectangle's edges and the stages at which registration can fail, and the last test calls the
 * handler directly with damaged contexts.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "CloseWatchFixture.h"

namespace wl::test {
namespace {

using platform::Point;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// The first point is the top-left corner and the second the bottom-right, so y falls: on a
// 900-high screen a button at y 50, 12 high, gives 900 - 50 = 850 and 900 - 62 = 838.
constexpr const char* kTextEditCallback =
    "DEBUG: Callback triggered for app 'TextEdit' with bounds (100.0, 850.0) - (112.0, 838.0)";

// One press position and whether it hits kButton. `where` also becomes the test's name, so it must
// stay unique within the table.
struct BoundsCase {
    const char* where;
    Point click;
    bool inside;
};
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.where;
}

class ClickBounds : public CloseWatchFixture, public testing::WithParamInterface<BoundsCase> {};

TEST_P(ClickBounds, InclusiveOnEveryEdgeAndCorner) {
    const Launched textEdit = launchWithWindow("TextEdit");
    startTracking();
    // Drops the line written when the button was first observed, so index 0 below is the callback
    // and an observing line can only come from a rebuild.
    desktop.takeOutputLines();

    closeWithPressAt(GetParam().click, textEdit.window);

    ASSERT_GE(lines().size(), 2u);
    EXPECT_EQ(lines()[0], kTextEditCallback);
    if (GetParam().inside) {
        EXPECT_EQ(lines()[1], "DEBUG: Terminated app 'TextEdit'");
        EXPECT_THAT(desktop.terminationRequests(), ElementsAre(textEdit.pid));
        EXPECT_THAT(linesStartingWith(observing("TextEdit")), Not(IsEmpty()));
    } else {
        // Nothing else: no termination and no rebuild.
        EXPECT_THAT(lines(), ElementsAre(kTextEditCallback, "DEBUG: Click not within bounds"));
        EXPECT_THAT(desktop.terminationRequests(), IsEmpty());
        EXPECT_EQ(desktop.sourcesOnRunLoop(), 1u);
    }
}

// An ordered comparison with NaN is false, so a test of the form low <= x && x <= high rejects it.
// Rewritten as a negated x < low || x > high, it would count NaN as a hit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The edge values 100, 112, 838 and 850 are hits, and one unit further out is a miss. Since y
// grows upwards here, the top edge is the larger value, 850.
INSTANTIATE_TEST_SUITE_P(Table, ClickBounds,
                         testing::Values(BoundsCase{"centre", {106, 844}, true},
                                         BoundsCase{"top-left corner", {100, 850}, true},
                                         BoundsCase{"top-right corner", {112, 850}, true},
                                         BoundsCase{"bottom-left corner", {100, 838}, true},
                                         BoundsCase{"bottom-right corner", {112, 838}, true},
                                         BoundsCase{"left edge", {100, 844}, true},
                                         BoundsCase{"right edge", {112, 844}, true},
                                         BoundsCase{"top edge", {106, 850}, true},
                                         BoundsCase{"bottom edge", {106, 838}, true},
                                         BoundsCase{"left of the left edge", {99, 844}, false},
                                         BoundsCase{"right of the right edge", {113, 844}, false},
                                         BoundsCase{"above the top edge", {106, 851}, false},
                                         BoundsCase{"below the bottom edge", {106, 837}, false},
                                         BoundsCase{"NaN x", {kNaN, 844}, false},
                                         BoundsCase{"NaN y", {106, kNaN}, false}),
                         [](const testing::TestParamInfo<BoundsCase>& info) {
                             std::string name = info.param.where;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "top-left corner" becomes "top_left_corner".
                             // Descriptions that differ only in punctuation would collide.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

using CloseClick = CloseWatchFixture;

// With no press recorded, the handler judges the point (0, 0). The miss is sent first because it
// changes nothing; the hit would rebuild the registrations and add its own lines.
TEST_F(CloseClick, BeforeTheFirstPressTheOriginIsJudged) {
    // This button spans x -6..6 and y -2..10 in click coordinates: it holds (0, 0).
    const Launched atOrigin = launchWithWindow("Corner", {{-6, 890}, {12, 12}});
    const Launched elsewhere = launchWithWindow("TextEdit");
    startTracking();
    desktop.takeOutputLines();

    desktop.closeButtonValueChanged(elsewhere.window);
    desktop.runUntilIdle();
    EXPECT_THAT(lines(), ElementsAre(kTextEditCallback, "DEBUG: Click not within bounds"));

    desktop.closeButtonValueChanged(atOrigin.window);
    desktop.runUntilIdle();
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(atOrigin.pid));
}

// The top is 900 - 0.25 = 899.75, the bottom 899.75 - 12.75 = 887.0 and the right 875.5 + 12.5 =
// 888.0. These values are exact in binary, so no rounding shows.
TEST_F(CloseClick, WritesFractionalRectanglesExactly) {
    const Launched app = launchWithWindow("Preview", {{875.5, 0.25}, {12.5, 12.75}});
    startTracking();
    closeWithPressAt({880, 890}, app.window);
    EXPECT_THAT(linesStartingWith("DEBUG: Callback"),
                ElementsAre("DEBUG: Callback triggered for app 'Preview' with bounds "
                            "(875.5, 899.75) - (888.0, 887.0)"));
}

// The rectangle is read at registration. After the move the button lies at x 500..512, yet a press
// at 506 misses and one at 106 still hits. The miss comes first because a hit rebuilds, and a new
// registration reads the position again.
TEST_F(CloseClick, AMovedWindowIsJudgedByItsRecordedRectangle) {
    const Launched textEdit = launchWithWindow("TextEdit");
    startTracking();
    desktop.moveCloseButton(textEdit.window, {{500, 50}, {12, 12}});

    closeWithPressAt({506, 844}, textEdit.window);
    EXPECT_THAT(desktop.terminationRequests(), IsEmpty());
    closeWithPressAt(kInside, textEdit.window);
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(textEdit.pid));
}

TEST_F(CloseClick, OnlySingleWindowApplicationsAreWatched) {
    const platform::Pid twoWindows = desktop.launchApplication("Terminal");
    const sim::WindowId first = desktop.addWindow(twoWindows, kButton);
    desktop.addWindow(twoWindows, {{300, 50}, {12, 12}});
    const Launched single = launchWithWindow("TextEdit", {{600, 50}, {12, 12}});
    desktop.launchApplication("Daemon");  // no window at all
    startTracking();
    EXPECT_THAT(linesStartingWith("DEBUG: Observing"), ElementsAre(observing("TextEdit")));

    // Down to one window, it is watched from the next rebuild on, not before.
    desktop.removeWindow(first);
    desktop.runUntilIdle();
    EXPECT_EQ(delegate().observers->size(), 1u);
    desktop.takeOutputLines();
    // An application that quits sets off a rebuild. TextEdit is gone by then and Terminal has one
    // window left, so Terminal alone is observed.
    desktop.quitApplication(single.pid);
    desktop.runUntilIdle();
    EXPECT_THAT(linesStartingWith("DEBUG: Observing"), ElementsAre(observing("Terminal")));
}

// The owner of the clicked button quits, not the first application that shares its name.
TEST_F(CloseClick, TerminatesTheOwnerAmongApplicationsWithTheSameName) {
    const Launched first = launchWithWindow("Editor", {{300, 50}, {12, 12}});
    const Launched second = launchWithWindow("Editor");
    startTracking();
    // Both applications are recorded under the name "Editor"; the pid stored beside the name tells
    // them apart.
    closeWithPressAt(kInside, second.window);
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(second.pid));
    EXPECT_TRUE(desktop.isRunning(first.pid));
}

// An undeliverable request is not reported as a termination; the line says why, and the rebuild
// still follows.
TEST_F(CloseClick, ARefusedRequestSaysWhyInsteadOfTerminated) {
    const Launched app = launchWithWindow("Editor");
    desktop.refuseTermination(app.pid, "not permitted to signal process 7");
    startTracking();
    desktop.takeOutputLines();
    closeWithPressAt(kInside, app.window);
    EXPECT_THAT(lines(), Contains("WARNING: Could not terminate app 'Editor': not permitted to "
                                  "signal process 7"));
    EXPECT_THAT(linesStartingWith("DEBUG: Terminated"), IsEmpty());
    EXPECT_THAT(linesStartingWith("DEBUG: Observing"), Not(IsEmpty()));
    EXPECT_TRUE(desktop.isRunning(app.pid));
}

// An application with no name is written as "Unknown", the same text as one really named that. A
// lookup by that text would meet the other one first, so the request has to go by pid.
TEST_F(CloseClick, AnApplicationWithoutANameIsTheOneTerminated) {
    const Launched literal = launchWithWindow("Unknown", {{300, 50}, {12, 12}});
    const Launched nameless = launchWithWindow(std::nullopt);
    startTracking();
    EXPECT_THAT(linesStartingWith("DEBUG: Observing"),
                ElementsAre(observing("Unknown"), observing("Unknown")));
    closeWithPressAt(kInside, nameless.window);
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(nameless.pid));
    EXPECT_TRUE(desktop.isRunning(literal.pid));
}

// The application's own name is matched exactly: "Wickerlane " with a trailing space is observed
// like any other. The exact name writes an error line and is skipped, and the rest are still
// observed.
TEST_F(CloseClick, ItsOwnNameIsNeverObservedAndReportedAtEveryRebuild) {
    launchWithWindow("Wickerlane", {{300, 50}, {12, 12}});
    const Launched almost = launchWithWindow("Wickerlane ", {{500, 50}, {12, 12}});
    const Launched textEdit = launchWithWindow("TextEdit");
    startTracking();
    EXPECT_THAT(lines(), Contains("ERROR: Wickerlane app detected"));
    EXPECT_THAT(linesStartingWith("DEBUG: Observing"),
                ElementsAre(observing("Wickerlane "), observing("TextEdit")));

    desktop.takeOutputLines();
    closeWithPressAt(kInside, textEdit.window);
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(textEdit.pid));
    // Once for the rebuild after the click, once for the one after TextEdit quit.
    EXPECT_THAT(linesStartingWith("ERROR:"),
                ElementsAre("ERROR: Wickerlane app detected", "ERROR: Wickerlane app detected"));
    EXPECT_TRUE(desktop.isRunning(almost.pid));
}

// Control bytes in a name are written as visible \x escapes. U+009B is a control character too,
// stored in UTF-8 as the bytes C2 9B, so both are escaped, while the printable "2J" after it
// stays.
TEST_F(CloseClick, NamesCannotDriveTheTerminal) {
    const Launched evil = launchWithWindow("Evil\x1b]0;owned\x07\u009B2J");
    startTracking();
    closeWithPressAt(kInside, evil.window);
    EXPECT_THAT(lines(), Contains("DEBUG: Observing close button for app "
                                  "'Evil\\x1b]0;owned\\x07\\xc2\\x9b2J'"));
    EXPECT_THAT(lines(), Contains("DEBUG: Terminated app 'Evil\\x1b]0;owned\\x07\\xc2\\x9b2J'"));
}

// On macOS an open menu runs the loop in a tracking mode, where sources added for the default mode
// alone are not served. The close callback must arrive in that state too.
TEST_F(CloseClick, CallbacksArriveWhileTheMenuIsOpen) {
    const Launched textEdit = launchWithWindow("TextEdit");
    startTracking();
    desktop.setMenuTracking(sim::MenuTracking::Open);
    closeWithPressAt(kInside, textEdit.window);
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(textEdit.pid));
    desktop.setMenuTracking(sim::MenuTracking::Closed);
}

// The handler rebuilds from inside a callback: its own registration and context go away while it
// runs, and a callback already queued for a dropped registration is never delivered.
TEST_F(CloseClick, ARebuildInsideACallbackDropsQueuedCallbacksSafely) {
    const Launched textEdit = launchWithWindow("TextEdit");
    const Launched notes = launchWithWindow("Notes", {{300, 50}, {12, 12}});
    startTracking();
    desktop.takeOutputLines();

    desktop.press(kInside);
    desktop.closeButtonValueChanged(textEdit.window);
    // Both callbacks are queued before either runs. The press misses the Notes button at x
    // 300..312, but delivering its callback would still write a second callback line; the single
    // line below shows that the rebuild dropped it.
    desktop.closeButtonValueChanged(notes.window);
    desktop.runUntilIdle();
    EXPECT_THAT(linesStartingWith("DEBUG: Callback"), ElementsAre(kTextEditCallback));
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(textEdit.pid));
    EXPECT_EQ(delegate().observers->size(), 1u);
}

struct FailureCase {
    sim::AXCall call;
    sim::FailureKind kind;
    std::vector<std::string> lines;
};
// With no default label, compilers can warn when an enumerator is added without a name; the final
// return covers a value outside the enumeration.
const char* callName(sim::AXCall call) {
    switch (call) {
        case sim::AXCall::Windows:
            return "windows";
        case sim::AXCall::CloseButton:
            return "close button";
        case sim::AXCall::Position:
            return "position";
        case sim::AXCall::ButtonSize:
            return "button size";
        case sim::AXCall::WindowSize:
            return "window size";
        case sim::AXCall::CreateObserver:
            return "create observer";
        case sim::AXCall::AddNotification:
            return "add notification";
    }
    return "?";
}
const char* kindName(sim::FailureKind kind) {
    switch (kind) {
        case sim::FailureKind::Error:
            return "error";
        case sim::FailureKind::NoValue:
            return "no value";
        case sim::FailureKind::WrongType:
            return "wrong type";
    }
    return "?";
}
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << callName(c.call) << ": " << kindName(c.kind);
}

class RegistrationFailure : public CloseWatchFixture,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(RegistrationFailure, WritesItsLineAndRegistersNothing) {
    const Launched textEdit = launchWithWindow("TextEdit");
    // Has to come before startTracking(), because the registration that makes the failing call
    // runs inside it.
    desktop.injectFailure(textEdit.pid, GetParam().call, GetParam().kind);
    startTracking();
    EXPECT_EQ(lines(), GetParam().lines);
    // A registration that stops partway must leave no observer, no run-loop source and no
    // notification behind.
    EXPECT_THAT(*delegate().observers, IsEmpty());
    EXPECT_EQ(desktop.sourcesOnRunLoop(), 0u);
    EXPECT_EQ(desktop.registeredNotificationCount(), 0u);
}

// Written once an application's single window is known, before its close button is looked up. A
// failure to list the windows comes earlier and so writes nothing, not even this.
const std::string kObservingTextEdit = "DEBUG: Observing close button for app 'TextEdit'";

// Without a naming function the cases are numbered from 0 in this order, so inserting one
// renumbers those after it. Where a call appears with two kinds of failure, both give the same
// lines: the output tells the stage, not the kind.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistrationFailure,
    testing::Values(
        FailureCase{sim::AXCall::Windows, sim::FailureKind::Error, {}},
        FailureCase{sim::AXCall::Windows, sim::FailureKind::NoValue, {}},
        FailureCase{
            sim::AXCall::CloseButton,
            sim::FailureKind::Error,
            {kObservingTextEdit, "WARNING: Could not find close button for app 'TextEdit'"}},
        FailureCase{
            sim::AXCall::CloseButton,
            sim::FailureKind::NoValue,
            {kObservingTextEdit, "WARNING: Could not find close button for app 'TextEdit'"}},
        FailureCase{sim::AXCall::Position,
                    sim::FailureKind::Error,
                    {kObservingTextEdit, "WARNING: Failed to get position for close button"}},
        FailureCase{sim::AXCall::Position,
                    sim::FailureKind::WrongType,
                    {kObservingTextEdit, "WARNING: Failed to get position for close button"}},
        FailureCase{sim::AXCall::ButtonSize,
                    sim::FailureKind::NoValue,
                    {kObservingTextEdit, "WARNING: Failed to get size for close button"}},
        FailureCase{sim::AXCall::ButtonSize,
                    sim::FailureKind::WrongType,
                    {kObservingTextEdit, "WARNING: Failed to get size for close button"}},
        FailureCase{sim::AXCall::WindowSize,
                    sim::FailureKind::Error,
                    {kObservingTextEdit, "WARNING: Failed to get window size"}},
        FailureCase{sim::AXCall::WindowSize,
                    sim::FailureKind::WrongType,
                    {kObservingTextEdit, "WARNING: Failed to get window size"}},
        FailureCase{sim::AXCall::CreateObserver,
                    sim::FailureKind::Error,
                    {kObservingTextEdit,
                     "CRITICAL: Could not create AXObserver for close button in app 'TextEdit'"}}));

// Unlike the failures in the table, this one comes when the observer already exists, and it stays
// in the list with its source on the run loop. A count of one therefore does not prove that the
// application is being watched: a press and a value change bring no callback here.
TEST_F(CloseClick, AFailedNotificationKeepsAnObserverThatNeverCallsBack) {
    const Launched textEdit = launchWithWindow("TextEdit");
    desktop.injectFailure(textEdit.pid, sim::AXCall::AddNotification);
    startTracking();
    EXPECT_THAT(lines(), ElementsAre(kObservingTextEdit,
                                     "WARNING: Failed to add notification 'AXValueChanged' for "
                                     "close button in app 'TextEdit'"));
    EXPECT_EQ(delegate().observers->size(), 1u);
    EXPECT_EQ(desktop.sourcesOnRunLoop(), 1u);

    desktop.takeOutputLines();
    closeWithPressAt(kInside, textEdit.window);
    EXPECT_THAT(lines(), IsEmpty());
    EXPECT_THAT(desktop.terminationRequests(), IsEmpty());
}

// An observer that is never registered anywhere: the handler ignores which observer called.
class UnusedObserver : public platform::Observer {
public:
    platform::AXError addNotification(const platform::ElementRef&, std::string_view,
                                      void*) override {
        return platform::AXError::Failure;
    }
    std::shared_ptr<platform::RunLoopSource> runLoopSource() override { return nullptr; }
};

// Calls the handler directly with a context that is null, lacks a key or holds a value of the
// wrong type. Each is rejected with one error line and no termination request.
TEST_F(CloseClick, RejectsAMissingOrMalformedContext) {
    startTracking();
    desktop.takeOutputLines();
    UnusedObserver observer;
    const auto call = [&observer](void* context) {
        app::AppDelegate::buttonCallback(observer, nullptr, platform::kAXValueChanged, context);
    };

    call(nullptr);
    EXPECT_THAT(lines(), ElementsAre("ERROR: Context is nil"));

    const watch::CloseButtonContext complete{
        {"appName", std::string("TextEdit")},
        {"startXY", Point{100, 850}},
        {"endXY", Point{112, 838}},
        {"pid", platform::Pid{100}},
    };
    for (const char* key : {"appName", "startXY", "endXY", "pid"}) {
        watch::CloseButtonContext missing = complete;
        missing.erase(key);
        watch::CloseButtonContext mistyped = complete;
        // The wrong type depends on the key: appName expects a string and so gets a Point, while
        // the other three get a string. Building a std::string makes == compare the text rather
        // than two pointers.
        mistyped[key] = std::string(key) == "appName" ? watch::ContextValue{Point{}}
                                                      : watch::ContextValue{std::string("x")};
        desktop.takeOutputLines();
        call(&missing);
        call(&mistyped);
        EXPECT_THAT(lines(),
                    ElementsAre("ERROR: Invalid context data", "ERROR: Invalid context data"))
            << key;
    }
    EXPECT_THAT(desktop.terminationRequests(), IsEmpty());
}

}  // namespace
}  // namespace wl::test
