// Wickerlane on a headless GNOME Shell (Wayland), watching through its Shell extension. One Shell
// serves the whole program, started here; each test starts its own Wickerlane and clients and
// ends them, so the next one finds the desktop empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

#include "platform/desktop/wayland/WindowWatcherProtocol.h"
#include "support/DesktopHarness.h"
#include "support/GnomeDesktop.h"
#include "support/GnomeShellSession.h"

namespace wl::test {
namespace {

constexpr unsigned kAltL = 0xffe9;
constexpr unsigned kF4 = 0xffc1;
// The buttons after the colon sit at the right end of the title bar, so close is the outermost and
// minimize the next one in. kClose and kMinimize hold only while this layout is in force; a test
// that changes it has to put it back.
constexpr const char* kSessionLayout = "appmenu:minimize,close";
// The title-bar buttons of the session's layout, from the right end.
constexpr int kClose = 0;
constexpr int kMinimize = 1;

// The places pointInto can turn into screen coordinates. The first two count from the right end
// and rely on kSessionLayout, while LeftCloseButton takes the first button of the bar, for a
// layout that puts close there.
enum class PlaceInWindow { CloseButton, MinimizeButton, Content, LeftCloseButton };

// Borrowed from ShellEnvironment, which owns the session. It is null before SetUp and after
// TearDown, so the fixture, which dereferences it, can only be built between the two.
GnomeShellSession* theSession = nullptr;

// GoogleTest calls SetUp before the first test and TearDown after the last, which is how one Shell
// serves them all.
class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        session_ = std::make_unique<GnomeShellSession>();
        theSession = session_.get();
    }
    void TearDown() override {
        // Cleared before the session is destroyed, so the pointer never refers to a session that
        // is gone.
        theSession = nullptr;
        session_.reset();
    }

private:
    std::unique_ptr<GnomeShellSession> session_;
};

// Registers the environment during static initialisation, before the tests run. GoogleTest takes
// ownership of the object, so nothing here deletes it; the variable exists only to make the call
// happen.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

// Matches the line the X11 fixture writes when its window is closed. Tests that expect the
// application to survive wait for it first, since otherwise survival could merely mean that the
// window was never closed.
bool isClosedLine(const std::string& line) {
    return line.starts_with("closed ");
}

// GoogleTest builds a new fixture object for each test, so each one gets its own GnomeDesktop with
// default settings, and the clients a test holds as locals end before it does.
class GnomeShellTest : public ::testing::Test {
protected:
    GnomeShellTest() : desktop_(*theSession) {}

    // Points at a place in the client's window once the window is on screen there.
    std::pair<double, double> pointInto(const ShellClient& client, PlaceInWindow place) {
        const auto window = desktop_.windowOf(client);
        std::pair<double, double> point;
        switch (place) {
            case PlaceInWindow::CloseButton:
                point = ShellDriver::titleBarButton(window, kClose);
                break;
            case PlaceInWindow::MinimizeButton:
                point = ShellDriver::titleBarButton(window, kMinimize);
                break;
            case PlaceInWindow::LeftCloseButton:
                point = ShellDriver::firstTitleBarButton(window);
                break;
            case PlaceInWindow::Content:
                // The middle of the client area: with its origin at (100, 50) and a size of 400 by
                // 300, the point is (300, 200).
                point = {window.clientArea.origin.x + window.clientArea.size.width / 2,
                         window.clientArea.origin.y + window.clientArea.size.height / 2};
                break;
        }
        // The point was computed from the window's description alone. Waiting until the Shell
        // finds this very window there keeps the press that follows from landing on something
        // else.
        desktop_.shell().waitForWindowAt(point.first, point.second, window.id);
        return point;
    }

    void click(const ShellClient& client, PlaceInWindow place) {
        const auto [x, y] = pointInto(client, place);
        desktop_.shell().click(x, y);
    }

    // Looks through everything Wickerlane has written since it started, without waiting for more.
    // A false result therefore proves something only after barrier() or after waiting for a later
    // line.
    bool wrote(const std::function<bool(const std::string&)>& matches) {
        desktop_.wickerlane().readAvailable();
        const auto& lines = desktop_.wickerlane().lines();
        return std::any_of(lines.begin(), lines.end(), matches);
    }

    GnomeDesktop desktop_;
};

TEST_F(GnomeShellTest, ClosingTheOnlyWindowOfAnX11ApplicationWithItsCloseButtonQuitsIt) {
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    // Wickerlane must be tracking the application before the click, or the test would say nothing
    // about how it judges the close.
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    click(app, PlaceInWindow::CloseButton);

    ASSERT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("Lingering")));
    const auto status = app.process->waitForExit();
    ASSERT_TRUE(status);
    // The fixture outlives its window, as the tests below rely on, so the signal shows that it was
    // ended from outside and did not simply exit.
    EXPECT_EQ(status->signal, SIGTERM);
    EXPECT_TRUE(wrote(
        [](const std::string& line) { return line.starts_with(callbackPrefix("Lingering")); }));
}

TEST_F(GnomeShellTest, MinimisingWithTheTitleBarButtonQuitsNothing) {
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    click(app, PlaceInWindow::MinimizeButton);
    // The condition is looked at again as FocusWindowChanged signals arrive, rather than after a
    // fixed delay.
    ASSERT_TRUE(desktop_.session().bus().waitUntil(
        [&] { return desktop_.shell().isMinimized(desktop_.windowOf(app).id); },
        desktop::wayland::kWatcherInterface, "FocusWindowChanged"));
    // Gives Wickerlane the time to act wrongly: once it has observed a client started only now, a
    // missing callback line means something.
    desktop_.barrier();

    EXPECT_TRUE(app.process->isRunning());
    // Stricter than ruling out a termination: not even a callback may have been written, for any
    // application.
    EXPECT_FALSE(
        wrote([](const std::string& line) { return line.starts_with("DEBUG: Callback"); }));
}

TEST_F(GnomeShellTest, AKeyboardCloseAfterAPressOnTheCloseButtonQuitsNothing) {
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    // Pressed on the close button but released beside it: Mutter closes nothing. The last press
    // lay inside the button when Alt+F4 then closes the window.
    const auto [x, y] = pointInto(app, PlaceInWindow::CloseButton);
    desktop_.shell().movePointer(x, y);
    desktop_.shell().pressButton();
    // Moves 100 to the left and 100 down before releasing, so a press at (900, 20) is released at
    // (800, 120), well outside the button.
    desktop_.shell().movePointer(x - 100, y + 100);
    desktop_.shell().releaseButton();
    desktop_.shell().pressCombination(kAltL, kF4);
    ASSERT_TRUE(app.process->waitForLine(isClosedLine));
    desktop_.barrier();

    EXPECT_TRUE(app.process->isRunning());
    EXPECT_FALSE(
        wrote([](const std::string& line) { return line.starts_with("DEBUG: Callback"); }));
}

TEST_F(GnomeShellTest, AnApplicationClosingItsWindowRightAfterAClickInsideItIsJudgedByTheClick) {
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    // A click on the application's own content, which then closes its window (as a "Close"
    // button inside the window would): the click was the last input, but not on the close button.
    const auto released =
        desktop_.session().bus().expectSignal(desktop::wayland::kWatcherInterface, "LeftRelease");
    // The wait for LeftRelease is set up before the click, so the signal cannot slip past between
    // the two.
    click(app, PlaceInWindow::Content);
    ASSERT_TRUE(released->wait());
    // Sent only after the release was seen, which fixes the order the test is about: first the
    // click, then the window going away.
    app.process->writeLine("destroy");
    // Shows that Wickerlane did judge this close and rejected the click, so the missing
    // termination below is a decision and not a delay.
    ASSERT_TRUE(desktop_.wickerlane().waitForLine(kClickNotWithinBounds));
    desktop_.barrier();

    EXPECT_TRUE(app.process->isRunning());
    EXPECT_FALSE(
        wrote([](const std::string& line) { return line.starts_with("DEBUG: Terminated"); }));
}

TEST_F(GnomeShellTest, AnExcludedApplicationSurvivesItsCloseButton) {
    // Written before Wickerlane starts, so the exclusion is in place from the beginning. It does
    // not leak into the next test, whose GnomeDesktop writes the settings afresh.
    desktop_.writeSettings({{"blacklistedApps", {"Lingering"}}});
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    click(app, PlaceInWindow::CloseButton);
    ASSERT_TRUE(app.process->waitForLine(isClosedLine));
    // The callback line still comes for an excluded application: the click counts as a close, and
    // only the termination is held back.
    ASSERT_TRUE(desktop_.wickerlane().waitForLine(
        [](const std::string& line) { return line.starts_with(callbackPrefix("Lingering")); }));
    desktop_.barrier();

    EXPECT_TRUE(app.process->isRunning());
    EXPECT_FALSE(
        wrote([](const std::string& line) { return line.starts_with("DEBUG: Terminated"); }));
}

TEST_F(GnomeShellTest, TheCloseButtonIsWhereTheButtonLayoutPutsIt) {
    // Restores the layout in its destructor, because a failing ASSERT returns from the test early
    // and the session is shared with the tests that follow.
    struct LayoutForOneTest {
        explicit LayoutForOneTest(GnomeShellSession& session) : session(session) {
            session.setButtonLayout("close,minimize:appmenu");
        }
        ~LayoutForOneTest() { session.setButtonLayout(kSessionLayout); }
        GnomeShellSession& session;
    } leftHanded(desktop_.session());
    desktop_.startWickerlane();
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));

    click(app, PlaceInWindow::LeftCloseButton);

    ASSERT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("Lingering")));
    EXPECT_TRUE(app.process->waitForExit());
}

TEST_F(GnomeShellTest, TheIconInTheTopBarOpensTheMenuBelowItAndAPressElsewhereClosesIt) {
    desktop_.startWickerlane();
    const platform::Rect icon = desktop_.shell().statusIcon();
    const double menuX = icon.origin.x + icon.size.width / 2;
    // A point 12 below the lower edge of the icon, where the open menu is expected: an icon at y 0
    // with height 32 gives 44.
    const double menuY = icon.origin.y + icon.size.height + 12;

    desktop_.shell().click(menuX, icon.origin.y + icon.size.height / 2);
    // The menu counts as open when the point below the icon belongs to Wickerlane's process, and
    // as closed when the same point reports 0 instead of its pid.
    desktop_.shell().waitForOwnerAt(menuX, menuY, desktop_.wickerlane().pid());
    desktop_.shell().screenshot(std::string(WICKERLANE_ARTIFACT_DIR) + "/gnome-status-menu.png");

    desktop_.shell().click(300, 600);
    desktop_.shell().waitForOwnerAt(menuX, menuY, 0);
}

// Wayland clients that draw their own title bar: their close button comes from the
// accessibility bus. The fixtures only hide their window when it is closed.
class OwnTitleBars : public GnomeShellTest, public ::testing::WithParamInterface<Toolkit> {
protected:
    // A fixture whose close button Wickerlane has registered.
    ShellClient start(const std::string& appId) {
        // Wickerlane must already be running, since the registration is read from its output. A
        // failure throws because ASSERT macros cannot be used in a function that returns a value;
        // GoogleTest reports the exception as a failed test.
        ShellClient app = desktop_.startGtkFixture(GetParam(), appId);
        if (!desktop_.waitForCloseButton(appId)) {
            throw std::runtime_error("Wickerlane never registered the close button of " + appId);
        }
        return app;
    }

    void clickButton(const ShellClient& app, const std::string& which) {
        // The position comes from the fixture's own output, not from the Shell's title-bar
        // geometry that pointInto uses, because the client draws these buttons itself.
        const auto [x, y] = desktop_.gtkButtonCenter(app, which);
        desktop_.shell().waitForWindowAt(x, y, desktop_.windowOf(app).id);
        desktop_.shell().click(x, y);
    }

    static bool isHiddenLine(const std::string& line) { return line.starts_with("hidden "); }
};

TEST_P(OwnTitleBars, ItsOwnCloseButtonQuitsTheApplication) {
    desktop_.startWickerlane();
    ShellClient app = start("HeaderBar");
    desktop_.shell().screenshot(std::string(WICKERLANE_ARTIFACT_DIR) + "/gnome-own-title-bar-" +
                                toolkitName(GetParam()) + ".png");

    clickButton(app, "close");

    EXPECT_TRUE(app.process->waitForLine(isHiddenLine));
    ASSERT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("HeaderBar")));
    EXPECT_TRUE(killedBySigterm(app.process->waitForExit()));
}

TEST_P(OwnTitleBars, MinimisingOrAKeyboardCloseQuitsNothing) {
    desktop_.startWickerlane();
    ShellClient minimised = start("Minimised");
    clickButton(minimised, "minimize");
    const auto id = desktop_.windowOf(minimised).id;
    ASSERT_TRUE(desktop_.session().bus().waitUntil([&] { return desktop_.shell().isMinimized(id); },
                                                   desktop::wayland::kWatcherInterface,
                                                   "FocusWindowChanged"));

    // A press inside the window, then Alt+F4.
    ShellClient keyboard = start("Keyboard");
    click(keyboard, PlaceInWindow::Content);
    desktop_.shell().pressCombination(kAltL, kF4);
    ASSERT_TRUE(keyboard.process->waitForLine(isHiddenLine));
    // One barrier after both actions covers both applications, so the checks below can follow
    // together.
    desktop_.barrier();

    EXPECT_TRUE(minimised.process->isRunning());
    EXPECT_TRUE(keyboard.process->isRunning());
    EXPECT_FALSE(
        wrote([](const std::string& line) { return line.starts_with("DEBUG: Terminated"); }));
}

// Runs each OwnTitleBars test once per toolkit. The toolkit's name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Gtk, OwnTitleBars, ::testing::Values(Toolkit::Gtk3, Toolkit::Gtk4),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

// The extension switched off for one test, and on again whatever the test did.
class ExtensionSwitchedOff {
public:
    explicit ExtensionSwitchedOff(GnomeShellSession& session) : session_(session) {
        session_.setExtensionEnabled(false);
    }
    // Tests may have enabled the extension again themselves by now, so this can be a repeated
    // request.
    ~ExtensionSwitchedOff() { session_.setExtensionEnabled(true); }

private:
    GnomeShellSession& session_;
};

const std::string kHowToEnable =
    "On Wayland, Wickerlane sees windows through its GNOME Shell extension: run 'gnome-extensions "
    "enable wickerlane@wickerlane.dev' (log out and back in first if it was just installed).";

TEST_F(GnomeShellTest, WithoutItsExtensionWickerlaneSaysHowToEnableItAndStartsOnceItIsThere) {
    ExtensionSwitchedOff off(desktop_.session());
    // Not startWickerlane(), which waits for a first observation and would throw, as none can come
    // while the extension is off.
    desktop_.launchWickerlane();
    ASSERT_TRUE(desktop_.wickerlane().waitForLine(kHowToEnable));

    // Wickerlane is not restarted: the process that printed the hint has to begin tracking by
    // itself.
    desktop_.session().setExtensionEnabled(true);
    ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    ASSERT_TRUE(desktop_.waitForObservation("Lingering"));
    click(app, PlaceInWindow::CloseButton);
    EXPECT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("Lingering")));
}

TEST_F(GnomeShellTest, AProgramPretendingToBeTheExtensionIsNotBelieved) {
    ExtensionSwitchedOff off(desktop_.session());
    // Anyone on the session bus could take the extension's name and report a window of any
    // process, which Wickerlane would then ask to quit.
    SessionBus impostor(desktop_.session().sessionBusAddress());
    // The real extension is off, which leaves the name free, and it is taken before the launch so
    // that Wickerlane meets the impostor first.
    ASSERT_TRUE(impostor.ownName(desktop::wayland::kWatcherBusName));
    desktop_.launchWickerlane();

    ASSERT_TRUE(desktop_.wickerlane().waitForLine(
        "Wickerlane ignores the program that answers as its GNOME Shell extension: it is not "
        "GNOME Shell."));
    // Given up before the extension is enabled, so that the extension can own the name again.
    impostor.releaseName(desktop::wayland::kWatcherBusName);
    desktop_.session().setExtensionEnabled(true);
    const ShellClient app = desktop_.startX11Fixture({"--class", "Lingering"});
    EXPECT_TRUE(desktop_.waitForObservation("Lingering"));
}

}  // namespace
}  // namespace wl::test
