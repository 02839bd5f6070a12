// The same three closes on each window manager of the verified desktops: the close button quits
// the application; minimising and the keyboard's close do not.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

using WindowManager = XSession::WindowManager;

class WindowManagers : public ::testing::TestWithParam<WindowManager> {};

TEST_P(WindowManagers, OnlyTheCloseButtonQuitsTheApplication) {
    DesktopHarness desktop(GetParam());
    desktop.startWickerlane();

    // Minimised: still there, not closed.
    auto minimised = desktop.startFixture({"--class", "Minimised"});
    ASSERT_TRUE(desktop.waitForObservation("Minimised"));
    desktop.x().requestIconify(minimised.windows[0]);
    ASSERT_TRUE(desktop.x().waitForIcccmState(minimised.windows[0], 3));

    // Closed from the keyboard, right after a click on the window itself.
    auto keyboard = desktop.startFixture({"--class", "Keyboard"});
    ASSERT_TRUE(desktop.waitForObservation("Keyboard"));
    const auto inside = desktop.x().fromFrameTopRight(keyboard.windows[0], -100, 80);
    ASSERT_TRUE(inside);
    desktop.x().clickLeft(inside->first, inside->second);
    desktop.x().pressKey("Alt+F4");
    ASSERT_TRUE(keyboard.process->waitForLine("closed " + hexId(keyboard.windows[0])));

    // Closed with its button.
    auto clicked = desktop.startFixture({"--class", "Clicked"});
    ASSERT_TRUE(desktop.waitForObservation("Clicked"));
    ASSERT_TRUE(desktop.closeWithButton(clicked.windows[0]));
    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Clicked")));
    EXPECT_TRUE(killedBySigterm(clicked.process->waitForExit()));

    const auto& lines = desktop.wickerlane().lines();
    EXPECT_FALSE(anyLineStartsWith(lines, callbackPrefix("Minimised")));
    EXPECT_FALSE(anyLineStartsWith(lines, callbackPrefix("Keyboard")));
    EXPECT_TRUE(minimised.process->isRunning());
    EXPECT_TRUE(keyboard.process->isRunning());
}

INSTANTIATE_TEST_SUITE_P(, WindowManagers,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Xfwm4,
                                           WindowManager::Marco, WindowManager::Mutter,
                                           WindowManager::KWin),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             return std::string(XSession::nameOf(info.param));
                         });

// Openbox's own rc.xml as installed, so that Openbox runs as users have it.
std::string openboxSystemConfig() {
    std::ifstream systemConfig("/etc/xdg/openbox/rc.xml");
    std::stringstream config;
    config << systemConfig.rdbuf();
    return config.str();
}

// The installed rc.xml with its default title layout mirrored, the close button first; nothing
// when the default layout is not where it is expected.
std::optional<std::string> openboxConfigWithCloseOnTheLeft() {
    std::string rcXml = openboxSystemConfig();
    const std::string_view defaultLayout = "<titleLayout>NLIMC</titleLayout>";
    const auto layout = rcXml.find(defaultLayout);
    if (layout == std::string::npos) {
        return std::nullopt;
    }
    rcXml.replace(layout, defaultLayout.size(), "<titleLayout>CLIMN</titleLayout>");
    return rcXml;
}

// Openbox draws the close button where its rc.xml's titleLayout puts it; Wickerlane reads that.
TEST(WindowManagerSettings, TheCloseButtonOnTheLeftByOpenboxsOwnLayout) {
    const std::optional<std::string> rcXml = openboxConfigWithCloseOnTheLeft();
    ASSERT_TRUE(rcXml);
    DesktopHarness desktop(WindowManager::Openbox, {}, {{"openbox/rc.xml", *rcXml}});
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    // Openbox's close button, mirrored: 12x12 at frame_left+5, frame_top+4.
    const auto frame = desktop.x().frameOf(fixture.windows[0]);
    ASSERT_TRUE(frame);
    desktop.x().clickLeft(frame->x + 10, frame->y + 10);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// The user moves Openbox's close button to the left while Wickerlane runs (the editor's new rc.xml
// renamed over the old one, then Openbox told to reconfigure): the next close button observed is
// on the left, without a restart.
TEST(WindowManagerSettings, OpenboxsLayoutChangedWhileRunning) {
    const std::optional<std::string> closeOnTheLeft = openboxConfigWithCloseOnTheLeft();
    ASSERT_TRUE(closeOnTheLeft);
    DesktopHarness desktop(WindowManager::Openbox, {}, {{"openbox/rc.xml", openboxSystemConfig()}});
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    const auto userFile = desktop.session().configHome() / "openbox/rc.xml";
    std::ofstream(userFile.string() + ".new") << *closeOnTheLeft;
    std::filesystem::rename(userFile.string() + ".new", userFile);
    ChildProcess reconfigure({"openbox", "--reconfigure"}, desktop.session().environment());
    ASSERT_TRUE(reconfigure.waitForExit());
    // Coming to the front observes every application again; Openbox has handled its
    // reconfiguration by the time it manages the new window.
    auto second = desktop.startFixture({"--class", "Second"});
    ASSERT_TRUE(desktop.waitForObservation("Second"));
    desktop.x().requestActivate(fixture.windows[0]);
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    const auto frame = desktop.x().frameOf(fixture.windows[0]);
    ASSERT_TRUE(frame);
    desktop.x().clickLeft(frame->x + 10, frame->y + 10);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// Pekwm publishes no _NET_FRAME_EXTENTS (the frame comes from the window tree) and lists a new
// client only at the next change of its client list: a lone window is found as the active one.
TEST(WindowManagerSettings, PekwmWithoutFrameExtentsAndWithALateClientList) {
    DesktopHarness desktop(WindowManager::Pekwm);
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.clickCloseButton(fixture.windows[0]);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// Ctwm's title bar has an iconify and a resize button and no close button.
TEST(WindowManagerSettings, CtwmDrawsNoCloseButton) {
    DesktopHarness desktop(WindowManager::Ctwm);
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    desktop.x().requestActivate(fixture.windows[0]);  // ctwm does not focus new windows itself
    EXPECT_TRUE(
        desktop.wickerlane().waitForLine("WARNING: Could not find close button for app 'Fixture'"));
}

}  // namespace
}  // namespace wl::test
