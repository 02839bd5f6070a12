// Windows that draw their own title bar (a GTK 3 header bar, GTK 4) on a private Xvfb + Openbox
// desktop with a session bus of its own and the accessibility bus it starts, build/wickerlane
// watching. The fixtures only hide their window when it is closed: a press on the window's own
// close button quits them; nothing else does.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

bool hidden(FixtureClient& client) {
    return client.process->waitForLine("hidden " + hexId(client.windows.at(0))).has_value();
}

class ClientSideDecorations : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        desktop_.session().startSessionBus();
        desktop_.startWickerlane();
    }

    // A fixture whose close button Wickerlane has registered.
    FixtureClient start(const std::string& wmClass, std::vector<std::string> arguments = {},
                        const std::map<std::string, std::string>& environment = {}) {
        auto client =
            desktop_.startGtkFixture(GetParam(), wmClass, std::move(arguments), environment);
        if (!desktop_.waitForCloseButton(wmClass)) {
            throw std::runtime_error("Wickerlane never registered the close button of " + wmClass);
        }
        return client;
    }

    // The barriers' marker windows may lie on top: the window comes to the front first.
    void bringToFront(const FixtureClient& client) {
        desktop_.x().requestActivate(client.windows.at(0));
        if (!desktop_.x().waitForActive(client.windows.at(0))) {
            throw std::runtime_error("the window did not come to the front");
        }
    }

    void click(const FixtureClient& client, const std::string& button) {
        bringToFront(client);
        const ScreenRect rect = desktop_.gtkButton(client, button);
        desktop_.x().clickLeft(rect.centerX(), rect.centerY());
    }

    DesktopHarness desktop_;
};

TEST_P(ClientSideDecorations, ItsOwnCloseButtonQuitsTheApplication) {
    auto app = start("HeaderBar");

    click(app, "close");

    EXPECT_TRUE(hidden(app));
    EXPECT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("HeaderBar")));
    EXPECT_TRUE(killedBySigterm(app.process->waitForExit()));
}

TEST_P(ClientSideDecorations, MinimisingAnApplicationsOwnButtonOrAKeyboardCloseQuitNothing) {
    auto minimised = start("Minimised");
    click(minimised, "minimize");
    ASSERT_TRUE(desktop_.x().waitForIcccmState(minimised.windows[0], 3));

    // A button of the application's own in the title bar, which hides the window too.
    auto own = start("OwnButton", {"--end-button", "Done"});
    click(own, "end");
    ASSERT_TRUE(hidden(own));

    // A press on the window, then Alt+F4: the window manager closes it.
    auto keyboard = start("Keyboard");
    bringToFront(keyboard);
    const auto frame = desktop_.x().frameOf(keyboard.windows[0]).value();
    desktop_.x().clickLeft(frame.x + frame.width / 2, frame.y + frame.height / 2);
    desktop_.x().pressKey("Alt+F4");
    ASSERT_TRUE(hidden(keyboard));

    desktop_.barrier();
    const auto& lines = desktop_.wickerlane().lines();
    // The own button's click closed its window, so the press is judged, and lies outside the
    // close button; a close whose last input was a key never reaches the judgement.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kClickNotWithinBounds)), 1);
    for (const char* name : {"Minimised", "OwnButton", "Keyboard"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), terminatedLine(name)), 0) << name;
    }
    EXPECT_TRUE(minimised.process->isRunning());
    EXPECT_TRUE(own.process->isRunning());
    EXPECT_TRUE(keyboard.process->isRunning());
}

TEST_P(ClientSideDecorations, InGermanTheCloseButtonIsFoundAlike) {
    auto app = start("Deutsch", {}, {{"LANG", "de_DE.UTF-8"}});
    const auto& said = app.process->lines();
    ASSERT_NE(std::find(said.begin(), said.end(), "close-label Schließen"), said.end())
        << "the fixture does not run in German: is the de_DE.UTF-8 locale generated?";

    click(app, "close");

    EXPECT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("Deutsch")));
    EXPECT_TRUE(killedBySigterm(app.process->waitForExit()));
}

// Where the button lies inside the window is the bus's; where the window is, the X server's.
TEST_P(ClientSideDecorations, AWindowMovedAfterMappingIsClosedAtItsNewPlace) {
    auto app = start("Moved");
    desktop_.x().requestMove(app.windows[0], 640, 420);
    ASSERT_TRUE(desktop_.x().waitForFrameAt(app.windows[0], 640, 420));
    desktop_.barrier();  // another application comes to the front: every button is registered anew

    click(app, "close");

    EXPECT_TRUE(hidden(app));
    EXPECT_TRUE(desktop_.wickerlane().waitForLine(terminatedLine("Moved")));
    EXPECT_TRUE(killedBySigterm(app.process->waitForExit()));
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ClientSideDecorations,
                         ::testing::Values(Toolkit::Gtk3, Toolkit::Gtk4),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

// The frozen application's window is resized, so its button must be read again from an
// application that never answers, while another application's window is closed.
TEST(ClientSideDecorationsOnABusyDesktop, AnApplicationThatNeverAnswersDelaysNoOtherWindow) {
    DesktopHarness desktop;
    desktop.session().startSessionBus();
    desktop.startWickerlane();
    auto frozen = desktop.startGtkFixture(Toolkit::Gtk3, "Frozen");
    ASSERT_TRUE(desktop.waitForCloseButton("Frozen"));
    frozen.process->writeLine("freeze");
    ASSERT_TRUE(frozen.process->waitForLine("frozen"));
    desktop.x().requestResize(frozen.windows[0], 500, 320);
    ASSERT_TRUE(desktop.x().waitForSize(frozen.windows[0], 500, 320));

    auto answering = desktop.startGtkFixture(Toolkit::Gtk4, "Answering");
    ASSERT_TRUE(desktop.waitForCloseButton("Answering"));
    desktop.x().requestActivate(answering.windows[0]);
    ASSERT_TRUE(desktop.x().waitForActive(answering.windows[0]));
    const ScreenRect close = desktop.gtkButton(answering, "close");
    desktop.x().clickLeft(close.centerX(), close.centerY());

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Answering")));
    EXPECT_TRUE(killedBySigterm(answering.process->waitForExit()));
    EXPECT_TRUE(frozen.process->isRunning());
}

TEST(ClientSideDecorationsWithoutABus, OneLineSaysWhatTheyNeedAndTheyAreReportedAsBefore) {
    DesktopHarness desktop;  // no session bus on this desktop
    desktop.startWickerlane();
    auto app = desktop.startGtkFixture(Toolkit::Gtk3, "NoBus");
    ASSERT_TRUE(desktop.waitForObservation("NoBus"));
    desktop.barrier();

    const auto& lines = desktop.wickerlane().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with(
                                    "Wickerlane needs the accessibility bus (AT-SPI)");
                            }),
              1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), noCloseButtonLine("NoBus")), lines.end());
}

}  // namespace
}  // namespace wl::test
