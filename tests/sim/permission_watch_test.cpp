#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "MenuTestSupport.h"

namespace wl::test {
namespace {

constexpr const char* kAccessibilityNotice =
    "\u26a0 You MUST Enable Accessibility Permissions here";

class PermissionWatch : public SimFixture {
protected:
    void launchUntrusted(bool storedSwitch) {
        desktop.setDefault("isEnabled", {storedSwitch});
        launch();
        desktop.runUntilIdle();
    }
    // Settings writes caused by one tick of the watch (the first tick comes 2 s after launch).
    int writesDuringNextTick() {
        const int before = desktop.defaultsWriteCount();
        desktop.advance(2.0);
        return desktop.defaultsWriteCount() - before;
    }
};

TEST_F(PermissionWatch, MissingPermissionHoldsTheSwitchOffAndRebuildsOnlyWhenItWasOn) {
    launchUntrusted(true);
    const int menus = desktop.menusAttached();

    desktop.advance(2.0);
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    EXPECT_EQ(desktop.menusAttached(), menus + 1);

    // Still saved at every tick, but the menu already shows the switch off.
    EXPECT_GT(writesDuringNextTick(), 0);
    EXPECT_EQ(desktop.menusAttached(), menus + 1);

    desktop.globalSwitch()->state = platform::ui::ControlState::On;
    desktop.globalSwitch()->perform();
    desktop.advance(2.0);
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(desktop.menusAttached(), menus + 2);
    EXPECT_EQ(desktop.globalSwitch()->state, platform::ui::ControlState::Off);
}

TEST_F(PermissionWatch, AtMostOneWatchRunsAtATime) {
    launchUntrusted(false);
    const int writesOfOneWatch = writesDuringNextTick();
    const std::size_t timers = desktop.activeTimerCount();

    menu().watchPermissions();
    menu().watchPermissions();

    EXPECT_EQ(desktop.activeTimerCount(), timers);
    EXPECT_EQ(writesDuringNextTick(), writesOfOneWatch);
}

TEST_F(PermissionWatch, GrantedPermissionSwitchesOnRebuildsAndEndsTheWatch) {
    launchUntrusted(false);
    desktop.advance(2.0);
    const int menus = desktop.menusAttached();

    desktop.setTrusted(true);
    desktop.advance(2.0);

    EXPECT_TRUE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), true);
    EXPECT_EQ(desktop.menusAttached(), menus + 1);
    EXPECT_EQ(desktop.menuItemTitled(kAccessibilityNotice), nullptr);
    EXPECT_EQ(desktop.statusIcon(), "enable");

    // Ended: losing the permission again changes nothing until a watch is started anew.
    desktop.setTrusted(false);
    EXPECT_EQ(writesDuringNextTick(), 0);
    EXPECT_TRUE(*menu().isEnabled);
    menu().watchPermissions();
    EXPECT_GT(writesDuringNextTick(), 0);
    EXPECT_FALSE(*menu().isEnabled);
}

TEST_F(PermissionWatch, PermissionGrantedBetweenTheTwoQueriesOfATick) {
    launchUntrusted(true);
    const int menus = desktop.menusAttached();
    desktop.advance(1.5);

    // The tick's first query still finds no permission, its second one finds it.
    desktop.setTrustedAfterQueries(true, 2);
    desktop.advance(0.5);

    // Off (a rebuild: the switch was on), then on (another: it was off by then); the watch ends.
    EXPECT_TRUE(*menu().isEnabled);
    EXPECT_EQ(desktop.menusAttached(), menus + 2);
    desktop.setTrusted(false);
    EXPECT_EQ(writesDuringNextTick(), 0);
}

TEST_F(PermissionWatch, RequiredUpdateKeepsTheSwitchOffWhenThePermissionArrives) {
    desktop.setRemoteValue("config", R"({"1.0.0": {"forceUpdate": true}})");
    launchUntrusted(true);
    desktop.waitForRemoteCompletions();
    desktop.runUntilIdle();
    ASSERT_TRUE(*menu().updateRequired);
    const int menus = desktop.menusAttached();

    desktop.setTrusted(true);
    desktop.advance(2.0);

    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    EXPECT_EQ(desktop.menusAttached(), menus + 1);
    EXPECT_EQ(desktop.statusIcon(), "disable");
    EXPECT_EQ(writesDuringNextTick(), 0);
}

}  // namespace
}  // namespace wl::test
