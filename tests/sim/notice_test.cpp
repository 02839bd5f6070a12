/*
 * Covers the update notice and the ways to reach the download page. showModal queues an alert on
 * the main loop, and the answer to that alert decides whether the page opens; the menu items and
 * openDownload() open it directly. The host in the address comes from the downloadPageHost setting
 * when that is usable and otherwise falls back to the built-in one. Opened addresses are recorded
 * by the simulated desktop, which is what the checks compare.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FieldTestPeer.h"
#include "Fixture.h"
#include "MenuTestSupport.h"
#include "core/Diagnostics.h"
#include "platform/sim/runner/StoredValues.h"

namespace wl::test {
namespace {

class Notice : public SimFixture {};

TEST_F(Notice, IsQueuedAndOpensTheDownloadPageOnlyFromItsButton) {
    launch();
    desktop.runUntilIdle();
    // Answers are used in order, one for each alert: the first notice gets 1000 and opens the
    // page, the second gets 1001 and does not, hence the single address below.
    desktop.setNextAlertAnswers({1000, 1001});

    menu().showModal("Update Available", "Plain <i>text</i>", update::MenuUpdate::Yes);
    menu().showModal("Update Available", "Dismissed", update::MenuUpdate::Yes);
    EXPECT_TRUE(desktop.alertsShown().empty()) << "shown from the main queue, not in the call";
    desktop.runUntilIdle();

    ASSERT_EQ(desktop.alertsShown().size(), 2u);
    const platform::Alert& first = desktop.alertsShown()[0].alert;
    EXPECT_EQ(first.messageText, "Update Available");
    // Markup in the text reaches the alert unchanged.
    EXPECT_EQ(first.informativeText, "Plain <i>text</i>");
    EXPECT_EQ(first.style, platform::AlertStyle::Informational);
    EXPECT_EQ(first.buttons, std::vector<std::string>{"Download the new version"});
    EXPECT_EQ(desktop.openedURLs(), std::vector<std::string>{"https://wickerlane.app/#download"});
    // The notice leaves the controller alone: flags and menu are the update check's.
    EXPECT_FALSE(*menu().updateAvailable);
}

TEST_F(Notice, DownloadItemsOpenThePageEveryTimeAndStay) {
    launch();
    core::FieldTestPeer::set(menu().updateRequired, true);
    core::FieldTestPeer::set(menu().updateAvailable, true);
    // The flags were set directly, so the menu has to be built again before the two items exist.
    menu().setupMenu();

    for (const char* title :
         {"\u26a0 Update required, download here", "Update available, download here"}) {
        // The title is looked up anew for the second click, so an item that vanished after its
        // first use would be noticed.
        desktop.menuItemTitled(title)->perform();
        desktop.menuItemTitled(title)->perform();
    }

    // Two titles clicked twice each make four openings.
    EXPECT_EQ(desktop.openedURLs(),
              std::vector<std::string>(4, "https://wickerlane.app/#download"));
    EXPECT_TRUE(*menu().updateRequired && *menu().updateAvailable);
    EXPECT_NE(desktop.menuItemTitled("Update available, download here"), nullptr);
}

struct HostSettingCase {
    sim::DefaultsValue setting;
    const char* url;
};
void PrintTo(const HostSettingCase& c, std::ostream* os) {
    *os << core::printableName(sim::scenario::describeValue(c.setting));
}

// Adds the parameter through WithParamInterface because Notice already derives from the GoogleTest
// base class; TestWithParam would bring in a second one.
class DownloadHostSetting : public Notice, public testing::WithParamInterface<HostSettingCase> {};

TEST_P(DownloadHostSetting, NamesTheHostOfTheDownloadPage) {
    desktop.setDefault("downloadPageHost", GetParam().setting);
    launch();
    menu().openDownload();
    EXPECT_EQ(desktop.openedURLs(), std::vector<std::string>{GetParam().url});
}

// A host with a port is used as it stands. A string with more than a host in it and a value that
// is not a string both give the built-in host.
INSTANTIATE_TEST_SUITE_P(
    Values, DownloadHostSetting,
    testing::Values(HostSettingCase{{std::string("mirror.example.org:8443")},
                                    "https://mirror.example.org:8443/#download"},
                    HostSettingCase{{std::string("evil.example/@x")},
                                    "https://wickerlane.app/#download"},
                    HostSettingCase{{std::int64_t{42}}, "https://wickerlane.app/#download"}));

}  // namespace
}  // namespace wl::test
