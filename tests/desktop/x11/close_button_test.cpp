// Closing windows with their real close button on a private Xvfb + Openbox desktop, with
// build/wickerlane watching: the owner is asked to quit.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

TEST(CloseButton, ClosingTheOnlyWindowWithItsButtonTerminatesTheApplication) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.clickCloseButton(fixture.windows[0]);

    EXPECT_TRUE(fixture.process->waitForLine("closed " + hexId(fixture.windows[0])));
    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
    EXPECT_TRUE(desktop.wickerlane().isRunning());
}

// The window manager tells a client where its frame moved it only by a synthetic event; the
// button registered at the next rebuild must be where the window is now.
TEST(CloseButton, AMovedWindowIsClosedAtItsNewPlaceAfterTheNextRebuild) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));
    desktop.x().requestMove(fixture.windows[0], 700, 450);
    ASSERT_TRUE(desktop.x().waitForFrameAt(fixture.windows[0], 700, 450));
    desktop.barrier();  // another application comes to the front: every button is registered anew

    desktop.clickCloseButton(fixture.windows[0]);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// xclock sets only what an ordinary Xt program sets and takes no keyboard focus (so it never comes
// to the front by itself). It quits by itself when asked to close, so its end may reach
// Wickerlane before its window's: then the termination rebuild drops the registration and no
// callback comes. Either way the close is handled, and a callback that comes judges the press
// inside the button.
TEST(CloseButton, ARealClientClosedByItsButtonIsObservedAndHandled) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto xclock = desktop.startClient({"xclock"});
    desktop.barrier();  // brings a rebuild
    const auto& lines = desktop.wickerlane().lines();
    ASSERT_NE(std::find(lines.begin(), lines.end(), observingLine("XClock")), lines.end());

    desktop.clickCloseButton(xclock.windows[0]);

    ASSERT_TRUE(xclock.process->waitForExit());
    desktop.barrier();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kClickNotWithinBounds), 0);
    EXPECT_TRUE(desktop.wickerlane().isRunning());
}

}  // namespace
}  // namespace wl::test
