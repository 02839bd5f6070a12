// Window closes that must not end the application: minimising, and an application the user
// excluded. (Closes that were not made by the button: close_truth_test.)
#include <gtest/gtest.h>

#include <algorithm>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

TEST(CloseDecisions, MinimisingIsNotAClose) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));
    // The last press lies inside the close button (released elsewhere, so nothing closes): a
    // close notification now would terminate.
    const auto button = desktop.x().openboxCloseButtonCenter(fixture.windows[0]);
    ASSERT_TRUE(button);
    desktop.x().pressLeft(button->first, button->second);
    desktop.x().releaseLeft(10, 790);

    desktop.x().requestIconify(fixture.windows[0]);
    ASSERT_TRUE(desktop.x().waitForIcccmState(fixture.windows[0], 3));
    desktop.barrier();

    EXPECT_FALSE(anyLineStartsWith(desktop.wickerlane().lines(), callbackPrefix("Fixture")));
    EXPECT_TRUE(fixture.process->isRunning());
}

TEST(CloseDecisions, AnExcludedApplicationIsNotTerminated) {
    DesktopHarness desktop;
    desktop.writeSettings({{"blacklistedApps", {"Fixture"}}});
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.clickCloseButton(fixture.windows[0]);

    ASSERT_TRUE(desktop.wickerlane().waitForLine(
        [](const std::string& line) { return line.starts_with(callbackPrefix("Fixture")); }));
    desktop.barrier();
    const auto& lines = desktop.wickerlane().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kClickNotWithinBounds), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), terminatedLine("Fixture")), 0);
    EXPECT_TRUE(fixture.process->isRunning());
}

}  // namespace
}  // namespace wl::test
