// Which applications get an observer, and when they get it anew.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

TEST(Tracking, AnApplicationWithTwoWindowsIsObservedOnlyAfterOneClosedAndARebuildCame) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto fixture = desktop.startFixture({}, 2);
    desktop.barrier();  // the rebuilds since it came to the front found two windows
    EXPECT_EQ(countOf(desktop.wickerlane().lines(), observingLine("Fixture")), 0);

    desktop.clickCloseButton(fixture.windows[1]);
    ASSERT_TRUE(fixture.process->waitForLine("closed " + hexId(fixture.windows[1])));
    ASSERT_TRUE(desktop.x().waitForUnmanaged(fixture.windows[1]));
    EXPECT_TRUE(fixture.process->isRunning());

    desktop.barrier();  // a rebuild: now it has one window
    ASSERT_GE(countOf(desktop.wickerlane().lines(), observingLine("Fixture")), 1);
    desktop.clickCloseButton(fixture.windows[0]);
    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    const auto status = fixture.process->waitForExit();
    EXPECT_TRUE(status && status->signal == SIGTERM);
}

// A rebuild is the only thing that observes an application whose window count dropped to one
// while it stayed in the background; the quitting application's termination brings one.
TEST(Tracking, AnApplicationQuittingByItselfRebuildsTheObservers) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto quitter = desktop.startFixture({"--class", "Quitter"});
    ASSERT_TRUE(desktop.waitForObservation("Quitter"));
    // Never in front, so no activation (nor its delayed look two seconds later) observes Pair.
    auto twoWindows = desktop.startFixture({"--class", "Pair", "--no-focus"}, 2);
    desktop.barrier();  // the marker is now in front; Quitter stays behind it

    // Pair drops to one window, then Quitter loses its window: events that rebuild nothing.
    twoWindows.process->writeLine("destroy");
    ASSERT_TRUE(twoWindows.process->waitForLine("gone " + hexId(twoWindows.windows[0])));
    quitter.process->writeLine("destroy");
    ASSERT_TRUE(quitter.process->waitForLine("gone " + hexId(quitter.windows[0])));
    ASSERT_TRUE(desktop.x().waitForUnmanaged(quitter.windows[0]));
    EXPECT_EQ(countOf(desktop.wickerlane().lines(), observingLine("Pair")), 0);

    quitter.process->writeLine("quit");
    ASSERT_TRUE(quitter.process->waitForExit());

    EXPECT_TRUE(desktop.waitForObservation("Pair"));
}

// Windows that vanish while Wickerlane asks about them answer with X errors: expected, and
// handled request by request.
TEST(Tracking, WindowsVanishingMidQueryLeaveTrackingIntact) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto churner = desktop.startFixture({"--class", "Churner"});
    churner.process->writeLine("churn 300");
    ASSERT_TRUE(churner.process->waitForLine("churned 300"));
    desktop.barrier();

    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));
    desktop.clickCloseButton(fixture.windows[0]);
    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(desktop.wickerlane().isRunning());
}

}  // namespace
}  // namespace wl::test
