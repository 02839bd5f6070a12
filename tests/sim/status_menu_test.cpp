/*
 * Builds the status menu on a simulated desktop and compares the result with dumped text, frames,
 * switch states, stored defaults and the actions its items send. Tests prepare the desktop first,
 * because launch builds the first menu from the trust, defaults and installed entries it finds.
 * Update flags are set afterwards through FieldTestPeer and show only once setupMenu builds the
 * menu again. Icons arrive in later main-queue turns, so runUntilIdle has to come before a check
 * that looks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "FieldTestPeer.h"
#include "Fixture.h"
#include "MenuTestSupport.h"

namespace wl::test {
namespace {

using platform::ui::ImageView;
using platform::ui::View;

class StatusMenu : public SimFixture {
protected:
    // The value must be stored before launch, since the first build already shows it.
    void launchWithStoredSwitch(bool enabled) {
        desktop.setDefault("isEnabled", {enabled});
        launch();
    }
    std::string dump() { return dumpCurrentMenu(desktop, menu()); }
    // The folder path is known only at run time, so expected texts hold the word FOLDER and get
    // the real path here.
    std::string withFolder(const std::string& text) const {
        return replaceAll(text, "FOLDER", desktop.applicationsFolder().string());
    }
};

TEST_F(StatusMenu, TrustedWithoutNoticesShowsSwitchRowApplicationsVersionAndQuit) {
    desktop.setTrusted(true);
    // Zeta is added before Alpha, so the expected order shows that rows are sorted by name and not
    // listed as added.
    desktop.addInstalledEntry("Zeta.app");
    desktop.addInstalledEntry("Alpha.app");
    launchWithStoredSwitch(true);

    // Icons come in later main-queue turns, after the build has returned.
    EXPECT_EQ(dump().find("image "), std::string::npos) << dump();
    // Each image then appears as the last subview of its row. "Zeta" measures only 28 but shares
    // the row width 145 and the switch position 95 that come from "Alpha".
    desktop.runUntilIdle();

    // Names measure 7 points a character: W = 35 ("Alpha"), rows W + 110, switches at W + 60.
    EXPECT_EQ(dump(), withFolder(R"(item ""
  view (0, 0, 200, 24)
    label "Enable App" (10, 4, 100, 16)
    switch on (150, 1, 40, 20) action=toggleSwitch:
separator
item "Blacklisted Apps"
  item "Alpha"
    view (0, 0, 145, 28)
      label "Alpha" (48, 6, 145, 16)
      switch off (95, 6, 40, 20) action=toggleApp: tag=Alpha
      image "icon:FOLDER/Alpha.app" (10, 0, 28, 28) scaling=3
  item "Zeta"
    view (0, 0, 145, 28)
      label "Zeta" (48, 6, 145, 16)
      switch off (95, 6, 40, 20) action=toggleApp: tag=Zeta
      image "icon:FOLDER/Zeta.app" (10, 0, 28, 28) scaling=3
separator
item "Version 1.0.0"
separator
item "Quit" action=quitApp key=q
)"));
    // The cast gives null if the first subview is not a label, so the ASSERT has to come before
    // the flags are read.
    const auto label = std::dynamic_pointer_cast<platform::ui::Label>(
        (*menu().toggleMenuItem)->view->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->editable || label->bordered || label->selectable);
}

struct NoticeCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters and digits.
    const char* name;
    bool trusted;
    bool updateRequired;
    bool updateAvailable;
    const char* dump;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoticeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusMenuNotices : public StatusMenu, public testing::WithParamInterface<NoticeCase> {};

TEST_P(StatusMenuNotices, ComeFirstAndDisableTheSwitchesWhileAnUpdateIsRequired) {
    const NoticeCase& c = GetParam();
    desktop.setTrusted(c.trusted);
    // Without a version the item title is expected to end after "Version ", trailing space
    // included.
    desktop.setShortVersion(std::nullopt);
    launchWithStoredSwitch(true);
    // The launch has already built a menu without these flags, so they take effect only in the
    // setupMenu call below.
    core::FieldTestPeer::set(menu().updateRequired, c.updateRequired);
    core::FieldTestPeer::set(menu().updateAvailable, c.updateAvailable);

    menu().setupMenu();

    EXPECT_EQ(dump(), c.dump);
}

// Only a required update disables the switch row and the exclusion item; missing trust adds a
// notice and leaves them usable. The last case is untrusted as well, which fixes the order of the
// two notices: permissions first, then the available update.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusMenuNotices,
    testing::Values(
        NoticeCase{
            "Untrusted", false, false, false,
            R"(item "⚠ You MUST Enable Accessibility Permissions here" action=goToAccessibilitySettings
separator
item ""
  view (0, 0, 200, 24)
    label "Enable App" (10, 4, 100, 16)
    switch on (150, 1, 40, 20) action=toggleSwitch:
separator
item "Blacklisted Apps"
separator
item "Version "
separator
item "Quit" action=quitApp key=q
)"},
        // The stored "on" is forced off by the build itself.
        NoticeCase{"BothUpdateFlags", true, true, true,
                   R"(item "⚠ Update required, download here" action=openDownload
separator
item "Update available, download here" action=openDownload
separator
item ""
  view (0, 0, 200, 24)
    label "Enable App" (10, 4, 100, 16) disabled
    switch off (150, 1, 40, 20) disabled action=toggleSwitch:
separator
item "Blacklisted Apps" disabled
separator
item "Version "
separator
item "Quit" action=quitApp key=q
)"},
        NoticeCase{
            "UpdateAvailableOnly", false, false, true,
            R"(item "⚠ You MUST Enable Accessibility Permissions here" action=goToAccessibilitySettings
separator
item "Update available, download here" action=openDownload
separator
item ""
  view (0, 0, 200, 24)
    label "Enable App" (10, 4, 100, 16)
    switch on (150, 1, 40, 20) action=toggleSwitch:
separator
item "Blacklisted Apps"
separator
item "Version "
separator
item "Quit" action=quitApp key=q
)"}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

TEST_F(StatusMenu, BuildAppliesAndSavesTheStateItShows) {
    launchWithStoredSwitch(true);
    core::FieldTestPeer::set(menu().updateRequired, true);
    // Read after launch, so that writes made by the first build cannot satisfy the check below.
    const int writesBefore = desktop.defaultsWriteCount();

    menu().setupMenu();

    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    EXPECT_GT(desktop.defaultsWriteCount(), writesBefore);
    // The status icon is checked only after the queue has run, unlike the switch state and the
    // stored value, which must be right as soon as setupMenu returns.
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.statusIcon(), "disable");
}

TEST_F(StatusMenu, LongestNameSetsTheWidthOfEveryRow) {
    // The parentheses matter: braces would pick the initializer list and make a string of two
    // characters, since 40 would be taken as a character code.
    const std::string longName(40, 'W');
    desktop.addInstalledEntry("A.app");
    desktop.addInstalledEntry(longName + ".app");
    launch();

    // W = 40 × 7 = 280: every row 390 wide, every switch in one column at 340.
    for (const std::string& name : {std::string("A"), longName}) {
        const auto* item = desktop.menuItemTitled(name);
        ASSERT_TRUE(item && item->view) << name;
        EXPECT_EQ(item->view->frame(), (platform::Rect{{0, 0}, {390, 28}})) << name;
        EXPECT_EQ(item->view->subviews().at(0)->frame(), (platform::Rect{{48, 6}, {390, 16}}))
            << name;
        EXPECT_EQ(desktop.applicationSwitch(name)->frame(), (platform::Rect{{340, 6}, {40, 20}}))
            << name;
    }
}

TEST_F(StatusMenu, ExclusionSwitchIsOnForANameWhoseCleanedFormIsExcluded) {
    // Both stored names are in clean form, with a single code point for the accented letter. The
    // entries below differ from them by an invisible direction mark, by surrounding white space,
    // and by an "e" followed by a combining accent.
    desktop.setDefault("blacklistedApps", storedStringArray({"Foo", "Caf\u00e9"}));
    for (const char* entry :
         {"\u200eFoo.app", " Foo\n.app", "Cafe\u0301.app", "foo.app", "Foo Bar.app"}) {
        desktop.addInstalledEntry(entry);
    }
    launch();

    for (const char* name : {"\u200eFoo", " Foo\n", "Cafe\u0301"}) {
        ASSERT_TRUE(desktop.applicationSwitch(name)) << name;
        EXPECT_EQ(desktop.applicationSwitch(name)->state, platform::ui::ControlState::On) << name;
    }
    // Cleaning does not reach this far: a difference in case or an additional word still makes
    // another name.
    for (const char* name : {"foo", "Foo Bar"}) {
        ASSERT_TRUE(desktop.applicationSwitch(name)) << name;
        EXPECT_EQ(desktop.applicationSwitch(name)->state, platform::ui::ControlState::Off) << name;
    }
    // The label shows the name as listed, not cleaned.
    EXPECT_NE(dump().find("label \"\u200eFoo\""), std::string::npos) << dump();
}

TEST_F(StatusMenu, StatusItemWithoutAButtonIsNeverBuilt) {
    desktop.setStatusItemHasButton(false);
    desktop.addInstalledEntry("Foo.app");
    launchWithStoredSwitch(true);
    // Draining the queue gives any delayed work its chance to run, so the empty histories below
    // cover more than the launch itself.
    desktop.runUntilIdle();

    EXPECT_EQ(desktop.menusAttached(), 0);
    EXPECT_EQ(*menu().toggleMenuItem, nullptr);
    // The value put in place by launchWithStoredSwitch does not count as a write, so 0 means that
    // the application saved nothing.
    EXPECT_EQ(desktop.defaultsWriteCount(), 0);
    EXPECT_TRUE(desktop.iconRequests().empty());
    EXPECT_TRUE(desktop.statusIconHistory().empty());
}

TEST_F(StatusMenu, RowsOfAReplacedMenuStillReceiveTheirIcons) {
    desktop.addInstalledEntry("Foo.app");
    launch();
    const auto first = desktop.currentMenu();
    // The second build comes before the queue has run, so the icon for the first menu is still
    // outstanding when that menu is replaced.
    menu().setupMenu();
    const auto second = desktop.currentMenu();
    ASSERT_NE(first, second);

    desktop.runUntilIdle();

    for (const auto& built : {first, second}) {
        const auto exclusionItem =
            std::find_if(built->items().begin(), built->items().end(),
                         [](const auto& item) { return item->title == "Blacklisted Apps"; });
        ASSERT_NE(exclusionItem, built->items().end());
        const View& row = *(*exclusionItem)->submenu->items().at(0)->view;
        // Label, switch and icon: without the third the icon never arrived, and back() would be
        // the switch.
        ASSERT_EQ(row.subviews().size(), 3u);
        EXPECT_TRUE(dynamic_cast<const ImageView*>(row.subviews().back().get()));
    }
}

// A platform that follows its installed applications reports a change (on Linux also the first
// read finishing after the first build): the menu is built again, with the state it shows.
TEST_F(StatusMenu, AReportedChangeOfTheInstalledApplicationsBuildsTheMenuAgain) {
    // Bar is excluded before it is installed, so its switch has to be on when its row first
    // appears.
    desktop.setDefault("blacklistedApps", storedStringArray({"Bar"}));
    desktop.addInstalledEntry("Foo.app");
    launch();
    const auto first = desktop.currentMenu();
    desktop.addInstalledEntry("Bar.app");
    // The queue is emptied before comparing, as a rebuild waiting there would otherwise go
    // unnoticed.
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.currentMenu(), first) << "an entry alone rebuilds nothing";

    desktop.reportInstalledEntriesChanged();
    desktop.runUntilIdle();

    ASSERT_NE(desktop.currentMenu(), first);
    ASSERT_TRUE(desktop.applicationSwitch("Bar"));
    EXPECT_EQ(desktop.applicationSwitch("Bar")->state, platform::ui::ControlState::On);
    ASSERT_TRUE(desktop.applicationSwitch("Foo"));
    EXPECT_EQ(desktop.applicationSwitch("Foo")->state, platform::ui::ControlState::Off);
}

TEST_F(StatusMenu, ItemsSendTheirActionsToTheController) {
    launch();
    // The test grants no trust, so the permission notice is expected as well, and this flag adds
    // the download notice at the next build.
    core::FieldTestPeer::set(menu().updateAvailable, true);
    menu().setupMenu();

    desktop.menuItemTitled("\u26a0 You MUST Enable Accessibility Permissions here")->perform();
    desktop.menuItemTitled("Update available, download here")->perform();
    desktop.menuItemTitled("Quit")->perform();

    // Comparing the whole list checks the order of the first two actions and that Quit opens no
    // address.
    EXPECT_EQ(desktop.openedURLs(),
              (std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                  "https://wickerlane.app/#download"}));
    EXPECT_TRUE(desktop.quitRequested());
}

}  // namespace
}  // namespace wl::test
