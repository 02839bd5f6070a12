#include <algorithm>
#include <string>

#include "Fixture.h"

namespace wl::test {
namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Launch : public SimFixture {
protected:
    // One watched application, so that the start of tracking shows as a line.
    void addWatchedApplication() {
        const platform::Pid pid = desktop.launchApplication("Notes");
        desktop.addWindow(pid, {{100, 50}, {12, 12}});
    }
    static constexpr const char* kObservingNotes = "DEBUG: Observing close button for app 'Notes'";
};

TEST_F(Launch, SetsUpTheDelegateInOrder) {
    launch();

    EXPECT_EQ(app::AppDelegate::shared, &delegate());
    EXPECT_EQ(desktop.activationPolicy(), platform::ActivationPolicy::Accessory);
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    EXPECT_EQ(desktop.loginRegistrations(), 1);
    ASSERT_NE(*delegate().menu, nullptr);
    ASSERT_NE(*delegate().permissions, nullptr);
    EXPECT_EQ(*delegate().screen, (platform::Size{1440, 900}));
    EXPECT_EQ(delegate().processId, 0);
    EXPECT_EQ(*delegate().clickLocation, (platform::Point{0, 0}));
    EXPECT_TRUE(delegate().observers->empty());
}

TEST_F(Launch, ConstructsTheMenuControllerInOrder) {
    desktop.setDefault("isEnabled", {false});
    launch();

    EXPECT_EQ((*menu().enableIcon)->description(), "enable");
    EXPECT_EQ((*menu().disableIcon)->description(), "disable");
    EXPECT_EQ((*menu().blacklistIcon)->description(), "blacklist");
    EXPECT_EQ(desktop.remoteFetchCount(), 1);
    ASSERT_NE(*menu().statusItem, nullptr);
    EXPECT_GE(desktop.menusAttached(), 1);
    // Settings were loaded before the first menu build saved them: the stored false survives,
    // where a build before loading would have saved the initial true.
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_TRUE(std::get<bool>(desktop.storedDefault("isEnabled")->value) == false);
    // The permission watch is running: it works on the controller two seconds later.
    desktop.setTrusted(true);
    desktop.advance(2.0);
    EXPECT_TRUE(*menu().isEnabled);
}

TEST_F(Launch, TrustedAtLaunchStartsTrackingAtTheFirstTickNotDuringLaunch) {
    addWatchedApplication();
    desktop.setTrusted(true);
    launch();
    desktop.runUntilIdle();
    EXPECT_FALSE(hasLine(lines(), kObservingNotes));

    desktop.advance(0.999);
    EXPECT_FALSE(hasLine(lines(), kObservingNotes));
    desktop.advance(0.001);
    EXPECT_TRUE(hasLine(lines(), kObservingNotes));
    EXPECT_EQ(delegate().observers->size(), 1u);
}

TEST_F(Launch, NeverTrustedKeepsTickingEverySecondAndWritesNothing) {
    addWatchedApplication();
    launch();
    desktop.advance(100.5);
    desktop.takeOutputLines();

    // Between two ticks of the two-second permission watch only the launch trust timer asks.
    const int before = desktop.trustQueryCount();
    desktop.advance(1.0);
    EXPECT_EQ(desktop.trustQueryCount() - before, 1);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(delegate().observers->empty());
}

TEST_F(Launch, TrustGrantedLaterStartsTrackingOnceAtTheNextTick) {
    addWatchedApplication();
    launch();
    desktop.advance(3.5);
    desktop.setTrusted(true);
    desktop.advance(0.4);
    EXPECT_FALSE(hasLine(lines(), kObservingNotes));
    desktop.advance(0.1);
    EXPECT_TRUE(hasLine(lines(), kObservingNotes));

    // Revoking and granting again never starts tracking a second time.
    desktop.takeOutputLines();
    desktop.setTrusted(false);
    desktop.advance(5);
    desktop.setTrusted(true);
    desktop.advance(5);
    EXPECT_FALSE(hasLine(lines(), kObservingNotes));
}

TEST_F(Launch, WithoutAMainScreenRectanglesUseHeightZero) {
    desktop.setMainScreen(std::nullopt);
    const platform::Pid pid = desktop.launchApplication("Notes");
    const sim::WindowId window = desktop.addWindow(pid, {{100, 50}, {12, 12}});
    desktop.setDefault("isEnabled", {true});
    desktop.setTrusted(true);
    launch();
    EXPECT_EQ(*delegate().screen, (platform::Size{0, 0}));
    desktop.advance(2.0);

    desktop.press({106, -56});
    desktop.closeButtonValueChanged(window);
    desktop.runUntilIdle();
    EXPECT_TRUE(hasLine(lines(),
                        "DEBUG: Callback triggered for app 'Notes' with bounds (100.0, -50.0) - "
                        "(112.0, -62.0)"));
    EXPECT_TRUE(hasLine(lines(), "DEBUG: Terminated app 'Notes'"));
}

// A screen that changes size after launch moves where clicks land relative to the top-left
// origin, so the height used for new registrations follows it.
TEST_F(Launch, FollowsScreenConfigurationChanges) {
    const platform::Pid pid = desktop.launchApplication("Notes");
    desktop.addWindow(pid, {{100, 50}, {12, 12}});
    desktop.setTrusted(true);
    launch();
    desktop.advance(2.0);

    desktop.setMainScreen(platform::Size{1920, 1080});
    desktop.runUntilIdle();
    EXPECT_EQ(*delegate().screen, (platform::Size{1920, 1080}));

    desktop.setMainScreen(std::nullopt);
    desktop.runUntilIdle();
    EXPECT_EQ(*delegate().screen, (platform::Size{0, 0}));
}

}  // namespace
}  // namespace wl::test
