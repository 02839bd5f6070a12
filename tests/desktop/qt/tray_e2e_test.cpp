#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TrayDriver.h"
#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

constexpr std::uint8_t kLeftButton = 1;
constexpr std::uint8_t kRightButton = 3;

// Wickerlane on a private desktop with a real tray host (trayer), driven like a user would: clicks
// on the tray icon, the keyboard in the menu.
class TrayEndToEnd : public ::testing::Test {
protected:
    TrayEndToEnd() : tray_(desktop_.session().display()) {}

    pid_t wickerlanePid() { return desktop_.wickerlane().pid(); }
    std::filesystem::path defaultsFile() {
        return desktop_.session().configHome() / "wickerlane/defaults.json";
    }

    void startTrayHost() {
        trayer_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                     "pixel", "--width", "120", "--height", "28", "--SetDockType",
                                     "true"},
            desktop_.session().environment());
        ASSERT_TRUE(tray_.waitForTrayHost()) << "trayer never took the tray selection";
    }

    // Starts Wickerlane and the tray host, and waits for the icon in the tray.
    void startWithTray() {
        desktop_.startWickerlane();
        startTrayHost();
        const auto found = tray_.waitForEmbeddedIcon(wickerlanePid());
        ASSERT_TRUE(found) << "the icon never appeared in the tray";
        icon_ = *found;
    }

    void clickIcon(std::uint8_t button) {
        const auto rect = tray_.rootGeometry(icon_);
        ASSERT_TRUE(rect);
        tray_.expectKeyboardGrab();
        tray_.click(rect->centerX(), rect->centerY(), button);
        ASSERT_TRUE(tray_.waitForMenu(wickerlanePid(), true)) << "the menu did not open";
        ASSERT_TRUE(tray_.waitForKeyboardGrab()) << "the menu did not take the keyboard";
        // The menu may open under the pointer, which then highlights a row; out of the way, the
        // menu has no highlight and the first Down reaches the first row.
        tray_.parkPointer();
    }

    void closeMenus() {
        while (tray_.openMenu(wickerlanePid())) {
            tray_.typeKey(kKeyEscape);
        }
        ASSERT_TRUE(tray_.waitForMenu(wickerlanePid(), false));
    }

    // The whole screen with the menu open, kept next to the test binary for people to look at.
    void keepScreenshot(const std::string& name) {
        ChildProcess import(
            {"import", "-window", "root", std::string(WICKERLANE_ARTIFACT_DIR) + "/" + name},
            desktop_.session().environment());
        const auto status = import.waitForExit();
        EXPECT_TRUE(status && status->exited && status->code == 0) << "screenshot " << name;
    }

    // Wickerlane has written its settings at least once (every menu build saves them).
    void waitForFirstSave() {
        ASSERT_TRUE(waitForJsonFile(defaultsFile(), [](const nlohmann::json& d) {
            return d.contains("isEnabled") && d.contains("blacklistedApps");
        }));
    }

    DesktopHarness desktop_;
    TrayDriver tray_;
    std::unique_ptr<ChildProcess> trayer_;
    xcb_window_t icon_ = XCB_NONE;
};

TEST_F(TrayEndToEnd, IconAppearsWhenTheTrayComesLaterAndBothButtonsOpenTheMenu) {
    // Returns once Wickerlane tracks applications, which comes after its launch made the icon.
    desktop_.startWickerlane();
    startTrayHost();
    const auto found = tray_.waitForEmbeddedIcon(wickerlanePid());
    ASSERT_TRUE(found) << "the icon was not embedded when the tray host appeared";
    icon_ = *found;

    clickIcon(kLeftButton);
    keepScreenshot("tray-menu.png");
    closeMenus();
    clickIcon(kRightButton);
    closeMenus();
}

TEST_F(TrayEndToEnd, SwitchingEnableAppOffIsSavedAndChangesTheIcon) {
    // Stored off: the permission watch switches it on once it finds the desktop usable, and then
    // ends, so nothing but the menu changes the switch afterwards.
    desktop_.writeSettings({{"isEnabled", false}});
    startWithTray();
    ASSERT_TRUE(waitForJsonFile(defaultsFile(),
                                [](const nlohmann::json& d) { return d["isEnabled"] == true; }));
    // The icon follows on the main queue; a later application being observed comes after it.
    desktop_.barrier();
    const std::vector<std::uint32_t> enabledIcon = tray_.pixels(icon_);

    clickIcon(kLeftButton);
    tray_.typeKey(kKeyDown);   // the "Enable App" row; its switch takes the focus
    tray_.typeKey(kKeySpace);  // toggles the switch
    EXPECT_TRUE(waitForJsonFile(defaultsFile(), [](const nlohmann::json& d) {
        return d["isEnabled"] == false;
    })) << "\"isEnabled\": false was not saved";
    EXPECT_TRUE(tray_.waitForPixelsToChange(icon_, enabledIcon)) << "the icon did not change";
    EXPECT_TRUE(tray_.openMenu(wickerlanePid())) << "toggling the switch closed the menu";
    keepScreenshot("tray-menu-disabled.png");
}

TEST_F(TrayEndToEnd, AnApplicationSwitchedOnIsSavedByItsCleanedNameAndSparedOnClose) {
    // The entry's name starts with a left-to-right mark; the saved name must not. The desktop
    // lists only entries whose program exists: `true` stands in for the editor's.
    const std::string name = "\u200EFixture Editor";
    const auto applications = desktop_.session().home() / ".local/share/applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications / "fixture-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=" << name
        << "\nExec=true\nStartupWMClass=FixtureEditor\nIcon=text-editor\n";
    desktop_.writeSettings({{"isEnabled", true}});
    startWithTray();
    waitForFirstSave();

    clickIcon(kLeftButton);
    tray_.typeKey(kKeyDown);   // "Enable App"
    tray_.typeKey(kKeyDown);   // "Blacklisted Apps"
    tray_.typeKey(kKeyRight);  // opens it on its first row, whose switch takes the focus
    tray_.typeKey(kKeySpace);
    ASSERT_TRUE(waitForJsonFile(defaultsFile(), [](const nlohmann::json& d) {
        return d["blacklistedApps"] == nlohmann::json::array({"Fixture Editor"});
    })) << "the cleaned name was not saved";
    EXPECT_TRUE(tray_.openMenu(wickerlanePid())) << "toggling the switch closed the menu";
    closeMenus();

    FixtureClient editor = desktop_.startFixture({"--class", "FixtureEditor"});
    ASSERT_TRUE(desktop_.waitForObservation(name));
    desktop_.clickCloseButton(editor.windows.front());
    ASSERT_TRUE(editor.process->waitForLine(
        [](const std::string& line) { return line.starts_with("closed "); }));
    ASSERT_TRUE(desktop_.wickerlane().waitForLine([&](const std::string& line) {
        return line.starts_with("DEBUG: Callback triggered for app '" + name + "'");
    }));
    // Anything Wickerlane does about that close happens before it observes a later application.
    desktop_.barrier();
    const auto& lines = desktop_.wickerlane().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), terminatedLine(name)), 0);
    EXPECT_TRUE(editor.process->isRunning());
}

TEST_F(TrayEndToEnd, QuitInTheMenuEndsWickerlaneNormally) {
    // Started here rather than by the harness, so that a sanitizer build reads its leak
    // suppressions for the system libraries and only a fault of Wickerlane's own shows.
    auto environment = desktop_.session().environment();
    if (const char* options = std::getenv("LSAN_OPTIONS")) {
        environment["LSAN_OPTIONS"] = options;
    }
    desktop_.writeSettings();
    ChildProcess wickerlane({WICKERLANE_EXECUTABLE}, environment, ChildProcess::Stderr::Capture);
    startTrayHost();
    const auto found = tray_.waitForEmbeddedIcon(wickerlane.pid());
    ASSERT_TRUE(found);
    const auto rect = tray_.rootGeometry(*found);
    ASSERT_TRUE(rect);
    tray_.expectKeyboardGrab();
    tray_.click(rect->centerX(), rect->centerY(), kLeftButton);
    ASSERT_TRUE(tray_.waitForMenu(wickerlane.pid(), true));
    ASSERT_TRUE(tray_.waitForKeyboardGrab());

    tray_.typeKey(kKeyQ, kKeyControl);  // the Quit item's shortcut
    const auto status = wickerlane.waitForExit();
    ASSERT_TRUE(status) << "Wickerlane did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    // Under the sanitizers this is where a leak or a fault at exit shows.
    EXPECT_EQ(wickerlane.capturedStderr(), "");
}

TEST_F(TrayEndToEnd, ASecondInstanceInTheSameSessionEndsAtOnce) {
    desktop_.startWickerlane();
    ChildProcess second({WICKERLANE_EXECUTABLE}, desktop_.session().environment(),
                        ChildProcess::Stderr::Capture);
    const auto status = second.waitForExit();
    ASSERT_TRUE(status) << "the second instance kept running";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(second.capturedStderr(), "Wickerlane is already running in this session.\n");
    EXPECT_TRUE(second.lines().empty());
    EXPECT_TRUE(desktop_.wickerlane().isRunning());
}

}  // namespace
}  // namespace wl::test
