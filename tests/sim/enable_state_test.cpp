/*
 * Drives the running menu controller through its switches and through direct calls, then checks
 * the saved settings, the status icon and the number of menus attached. A flip changes and saves
 * the state within the call, while the icon is set by work queued on the main loop, so icon checks
 * come after runUntilIdle(). The global state and the set of excluded names together decide the
 * icon. The later cases cover a step that runs late, a required update, an application that has
 * gone and a status item without a button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestPeer.h"
#include "Fixture.h"
#include "MenuTestSupport.h"

namespace wl::test {
namespace {

using platform::ui::ControlState;
using platform::ui::Switch;

class EnableState : public SimFixture {
protected:
    // Trusted, stored on, with Foo and Bar installed; settled so the icon shows "enable".
    void launchEnabled() {
        // Trust and stored values go in before launch(), because the settings are loaded while
        // launching; without a stored value the switch would start off.
        desktop.setTrusted(true);
        desktop.setDefault("isEnabled", {true});
        desktop.addInstalledEntry("Foo.app");
        desktop.addInstalledEntry("Bar.app");
        launch();
        desktop.runUntilIdle();
    }
    // Acts like a click: the new state is in place before the action runs. ASSERT_TRUE returns
    // from this helper only, so after a null switch the calling test carries on with a recorded
    // failure.
    static void flip(Switch* control, ControlState state) {
        ASSERT_TRUE(control);
        control->state = state;
        control->perform();
    }
    void flipGlobal(ControlState state) { flip(desktop.globalSwitch(), state); }
    void flipApp(const std::string& name, ControlState state) {
        flip(desktop.applicationSwitch(name), state);
    }
};

TEST_F(EnableState, IconFollowsTheSwitchesAndSettingsAreSavedAtOnce) {
    launchEnabled();
    ASSERT_EQ(desktop.statusIcon(), "enable");
    const int menusBefore = desktop.menusAttached();

    flipGlobal(ControlState::Off);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    EXPECT_EQ(desktop.statusIcon(), "enable") << "the icon changes in a later turn";
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "disable");

    // While off, excluding changes the set but never shows the exclusion icon.
    flipApp("Foo", ControlState::On);
    EXPECT_EQ(storedNames(desktop, "blacklistedApps"), std::vector<std::string>{"Foo"});
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "disable");

    // Foo is still excluded at this point, yet the plain icon is expected: a name on the list does
    // not by itself bring up the exclusion icon.
    flipGlobal(ControlState::On);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "enable");

    flipApp("Bar", ControlState::On);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "blacklist");
    EXPECT_EQ(storedNames(desktop, "blacklistedApps"), (std::vector<std::string>{"Bar", "Foo"}));

    flipApp("Bar", ControlState::Off);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "enable");
    EXPECT_EQ(storedNames(desktop, "blacklistedApps"), std::vector<std::string>{"Foo"});

    // A reported application is matched by its cleaned name; any later state change brings
    // back the plain state icon.
    menu().updateIcon("\u200eFoo\n");
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "blacklist");
    menu().setStatus(true, menu::MenuReload::No);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "enable");

    EXPECT_EQ(desktop.menusAttached(), menusBefore) << "switches never rebuild the menu";
}

TEST_F(EnableState, IconShowsTheStateWhenTheStepRunsAt20Points) {
    launchEnabled();
    menu().setStatus(false, menu::MenuReload::No);
    menu().setStatus(true, menu::MenuReload::No);
    // Counted after both calls but before the queue runs, so the slice below holds just the two
    // queued steps. Both show "enable", although the first call passed false, because each step
    // reads the state when it runs.
    const std::size_t before = desktop.statusIconHistory().size();
    desktop.runUntilIdle();

    const std::vector<std::string> history = desktop.statusIconHistory();
    EXPECT_EQ(std::vector<std::string>(history.begin() + before, history.end()),
              (std::vector<std::string>{"enable", "enable"}));
    EXPECT_EQ((*menu().enableIcon)->size(), (platform::Size{20, 20}));
    EXPECT_EQ((*menu().disableIcon)->size(), (platform::Size{20, 20}));
}

TEST_F(EnableState, RequiredUpdateForcesTheSwitchOff) {
    launchEnabled();
    core::FieldTestPeer::set(menu().updateRequired, true);

    // Two ways to switch on, the user's flip and a direct call, must both end in off.
    flipGlobal(ControlState::On);
    menu().setStatus(true, menu::MenuReload::Yes);

    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "disable");
    EXPECT_EQ(desktop.globalSwitch()->state, ControlState::Off);
}

TEST_F(EnableState, SwitchOfARemovedApplicationChangesNothing) {
    launchEnabled();
    // Taken while Foo is still installed; removing the entry does not rebuild the menu, so the
    // stale switch can still be clicked.
    Switch* fooSwitch = desktop.applicationSwitch("Foo");
    desktop.removeInstalledEntry("Foo.app");
    const int writesBefore = desktop.defaultsWriteCount();
    const std::size_t iconsBefore = desktop.statusIconHistory().size();

    flip(fooSwitch, ControlState::On);
    desktop.runUntilIdle();

    EXPECT_TRUE(menu().blacklistedApps->empty());
    EXPECT_EQ(desktop.defaultsWriteCount(), writesBefore);
    EXPECT_EQ(desktop.statusIconHistory().size(), iconsBefore);
}

TEST_F(EnableState, WithoutAButtonNoIconIsEverShown) {
    // Must come before launch(), which creates the status item.
    desktop.setStatusItemHasButton(false);
    launch();
    menu().setStatus(false, menu::MenuReload::Yes);
    menu().updateIcon("Foo");
    menu().updateStatusItemIcon();
    desktop.runUntilIdle();
    // The rebuild itself stops at the missing button; nothing else is queued or shown.
    EXPECT_EQ(desktop.menusAttached(), 0);
    EXPECT_TRUE(desktop.statusIconHistory().empty());
    // The missing button stops the display only; the new state is still saved.
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
}

}  // namespace
}  // namespace wl::test
