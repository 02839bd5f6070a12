#include <gmock/gmock.h>

#include "CloseWatchFixture.h"

namespace wl::test {
namespace {

using testing::ElementsAre;

class Tracking : public CloseWatchFixture {
protected:
    void SetUp() override {
        mail = launchWithWindow("Mail", {{300, 50}, {12, 12}});
        textEdit = launchWithWindow("TextEdit");
    }
    Launched mail{};
    Launched textEdit{};
};

// After an activation the activated application is registered twice (at once and two seconds
// later). A close then reaches both registrations: the first callback rebuilds, which drops the
// second before it is delivered, so the application is asked to quit once.
TEST_F(Tracking, ACloseAfterTheDelayedObservationTerminatesOnce) {
    startTracking();
    desktop.activateApplication(mail.pid);
    desktop.advance(2.0);
    EXPECT_EQ(delegate().observers->size(), 3u);

    desktop.takeOutputLines();
    closeWithPressAt({306, 844}, mail.window);
    EXPECT_THAT(linesStartingWith("DEBUG: Callback"), testing::SizeIs(1));
    EXPECT_THAT(linesStartingWith("DEBUG: Terminated"),
                ElementsAre("DEBUG: Terminated app 'Mail'"));
    EXPECT_THAT(desktop.terminationRequests(), ElementsAre(mail.pid));
}

TEST_F(Tracking, ActivationWhileUntrustedLeavesObserversAndStartsAPermissionWatch) {
    startTracking();
    desktop.setTrusted(false);
    desktop.takeOutputLines();

    desktop.activateApplication(mail.pid);
    desktop.runUntilIdle();
    EXPECT_THAT(lines(), ElementsAre("ERROR: Accessibility permissions not granted"));
    EXPECT_EQ(delegate().observers->size(), 2u);
    EXPECT_EQ(desktop.sourcesOnRunLoop(), 2u);

    // The watch switches closing off while trust is missing and back on when it returns.
    desktop.advance(2.0);
    EXPECT_FALSE(*menu().isEnabled);
    desktop.setTrusted(true);
    desktop.advance(2.0);
    EXPECT_TRUE(*menu().isEnabled);
}

TEST_F(Tracking, TheLastGlobalPressIsRecordedButNotPressesOnItsOwnMenu) {
    desktop.setTrusted(true);
    launch();
    desktop.press({5, 5});
    desktop.runUntilIdle();
    EXPECT_EQ(*delegate().clickLocation, (platform::Point{0, 0})) << "no monitor before tracking";

    desktop.advance(1.0);
    desktop.press({10, 20});
    desktop.press({30.5, -40});
    desktop.runUntilIdle();
    EXPECT_EQ(*delegate().clickLocation, (platform::Point{30.5, -40}));
    desktop.pressOnOwnMenu({50, 60});
    desktop.runUntilIdle();
    EXPECT_EQ(*delegate().clickLocation, (platform::Point{30.5, -40}));
}

}  // namespace
}  // namespace wl::test
