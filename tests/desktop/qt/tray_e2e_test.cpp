#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "TrayDriver.h"
#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

constexpr std::uint8_t kLeftButton = 1;
constexpr std::uint8_t kRightButton = 3;
constexpr std::uint8_t kWheelDown = 5;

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
        const auto clicked = tray_.clickIconUntilMenuOpens(wickerlanePid(), button);
        ASSERT_TRUE(clicked) << "the menu did not open";
        icon_ = *clicked;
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

    // Down to "Blacklisted Apps" in the menu clickIcon opened, and into it: the submenu, or none.
    // A menu opened before Wickerlane had read the installed applications has nothing there to
    // open yet (the item is disabled until the read lands): it is closed and opened again.
    std::optional<xcb_window_t> openBlacklistedApps() {
        const Deadline deadline(3 * kEventTimeout);
        while (!deadline.passed()) {
            const auto menu = tray_.openMenu(wickerlanePid());
            if (!menu) {
                return std::nullopt;
            }
            tray_.typeKey(kKeyDown);   // "Enable App"
            tray_.typeKey(kKeyDown);   // "Blacklisted Apps"
            tray_.typeKey(kKeyRight);  // opens it on its first row, whose switch takes the focus
            if (const auto submenu =
                    tray_.waitForMenuAbove(wickerlanePid(), *menu, Deadline(kEventTimeout / 3))) {
                return submenu;
            }
            closeMenus();
            clickIcon(kLeftButton);
        }
        return std::nullopt;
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

// The pointer coming onto the icon prepares the menu: its window is made but not shown, and the
// click that follows shows that very window.
TEST_F(TrayEndToEnd, ThePointerOnTheIconPreparesTheMenuThatTheClickShows) {
    // The tray host first: Qt then docks its icon once and keeps the window the pointer enters.
    startTrayHost();
    desktop_.startWickerlane();
    const auto found = tray_.waitForEmbeddedIcon(wickerlanePid());
    ASSERT_TRUE(found);
    icon_ = *found;
    tray_.parkPointer();
    const std::vector<xcb_window_t> before = tray_.topLevelWindows();

    const auto icon = tray_.rootGeometry(icon_);
    ASSERT_TRUE(icon);
    tray_.movePointer(icon->centerX(), icon->centerY());
    const auto prepared = tray_.waitForHiddenPopup(wickerlanePid(), before);
    ASSERT_TRUE(prepared) << "nothing was prepared while the pointer rested on the icon";

    clickIcon(kLeftButton);
    EXPECT_EQ(tray_.openMenu(wickerlanePid()), prepared);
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
    ASSERT_TRUE(openBlacklistedApps()) << "the submenu did not open";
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

// Hundreds of installed applications: the submenu fits the screen and scrolls, and each way to
// reach a row (the keyboard, the pointer, the wheel, End) turns exactly that row's application.
TEST_F(TrayEndToEnd, InALongListEachWayToReachARowTurnsExactlyThatApplication) {
    const auto applications = desktop_.session().home() / ".local/share/applications";
    std::filesystem::create_directories(applications);
    for (int i = 1000; i < 1400; ++i) {  // names of one length sort as their numbers
        std::ofstream(applications / ("app" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nExec=true\n";
    }
    desktop_.writeSettings({{"isEnabled", true}});
    startWithTray();
    waitForFirstSave();
    const auto saved = [&](std::set<std::string> expected) {
        return waitForJsonFile(defaultsFile(), [&](const nlohmann::json& d) {
            return d["blacklistedApps"].get<std::set<std::string>>() == expected;
        });
    };

    clickIcon(kLeftButton);
    const auto submenu = openBlacklistedApps();
    ASSERT_TRUE(submenu) << "the submenu did not open";
    const auto list = tray_.rootGeometry(*submenu);
    ASSERT_TRUE(list);
    // Rows are 28 pixels tall; the menu's frame is a few pixels, well inside half a row.
    constexpr int kRow = 28;
    EXPECT_LT(list->height, 400 * kRow / 4) << "the submenu is as long as its rows";

    tray_.typeKey(kKeyDown);
    tray_.typeKey(kKeySpace);
    ASSERT_TRUE(saved({"App 1001"})) << "the keyboard turned another row";

    tray_.click(list->centerX(), list->y + 2 * kRow + kRow / 2, kLeftButton);
    ASSERT_TRUE(saved({"App 1001", "App 1002"})) << "the click turned another row";

    for (int notch = 0; notch < 200; ++notch) {  // far more than the list is long
        tray_.click(list->centerX(), list->centerY(), kWheelDown);
    }
    tray_.click(list->centerX(), list->y + list->height - kRow - kRow / 2, kLeftButton);
    ASSERT_TRUE(saved({"App 1001", "App 1002", "App 1398"}))
        << "the click after scrolling turned another row";

    tray_.typeKey(kKeyEnd);
    tray_.typeKey(kKeySpace);
    ASSERT_TRUE(saved({"App 1001", "App 1002", "App 1398", "App 1399"}));
    EXPECT_TRUE(tray_.openMenu(wickerlanePid())) << "turning a row closed the menu";
    keepScreenshot("tray-long-list.png");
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
    ASSERT_TRUE(tray_.clickIconUntilMenuOpens(wickerlane.pid(), kLeftButton));
    ASSERT_TRUE(tray_.waitForKeyboardGrab());

    tray_.typeKey(kKeyQ, kKeyControl);  // the Quit item's shortcut
    const auto status = wickerlane.waitForExit();
    ASSERT_TRUE(status) << "Wickerlane did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    // Under the sanitizers this is where a leak or a fault at exit shows.
    EXPECT_EQ(wickerlane.capturedStderr(), "");
}

TEST_F(TrayEndToEnd, ASecondStartWithoutASessionBusSaysItCannotReachTheFirst) {
    desktop_.startWickerlane();
    ChildProcess second({WICKERLANE_EXECUTABLE}, desktop_.session().environment(),
                        ChildProcess::Stderr::Capture);
    const auto status = second.waitForExit();
    ASSERT_TRUE(status) << "the second instance kept running";
    second.readAvailable();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(second.capturedStderr(),
              "Wickerlane is already running in this session, but there is no session bus to "
              "reach it on.\n");
    EXPECT_TRUE(second.lines().empty());
    EXPECT_TRUE(desktop_.wickerlane().isRunning());
}

// The selection a bus launched for the X display (dbus-launch --autolaunch) owns, so that every
// program on the display finds it: named after the user and the D-Bus machine id.
std::string launchedBusSelection() {
    std::string machine;
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        if (std::ifstream(path) >> machine) {
            break;
        }
    }
    const passwd* user = ::getpwuid(::getuid());
    return "_DBUS_SESSION_BUS_SELECTION_" + std::string(user != nullptr ? user->pw_name : "") +
           "_" + machine;
}

// A session without a bus gets none from Wickerlane: not when it makes its tray icon (Qt asks the
// session bus whether a tray of the D-Bus kind is there), nor when it shows its menu.
TEST_F(TrayEndToEnd, WithoutASessionBusNoneIsLaunchedForTheDisplay) {
    startWithTray();
    clickIcon(kLeftButton);
    closeMenus();
    EXPECT_FALSE(tray_.selectionOwned(launchedBusSelection()));
    EXPECT_FALSE(std::filesystem::exists(desktop_.session().home() / ".dbus"));
}

// A session bus of the test's own, as a desktop session has one.
class SessionBus {
public:
    SessionBus()
        : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                  {{"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"}}) {
        const auto line = daemon_.waitForLine([](const std::string& l) { return !l.empty(); });
        if (!line) {
            throw std::runtime_error("dbus-daemon did not say where it listens");
        }
        address_ = *line;
    }
    const std::string& address() const { return address_; }

private:
    ChildProcess daemon_;
    std::string address_;
};

TEST_F(TrayEndToEnd, ASecondStartOpensTheMenuOfTheRunningOneInItsLanguage) {
    SessionBus bus;
    desktop_.writeSettings();
    desktop_.launchWickerlane({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"LANGUAGE", "de"}});
    startTrayHost();
    ASSERT_TRUE(tray_.waitForEmbeddedIcon(wickerlanePid()));
    tray_.parkPointer();

    auto environment = desktop_.session().environment();
    environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    ChildProcess second({WICKERLANE_EXECUTABLE}, environment, ChildProcess::Stderr::Capture);
    const auto status = second.waitForExit();
    ASSERT_TRUE(status) << "the second instance kept running";
    second.readAvailable();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0) << second.capturedStderr();
    EXPECT_EQ(second.lines(),
              std::vector<std::string>{"Wickerlane is already running; its menu is open now."});
    EXPECT_EQ(second.capturedStderr(), "");
    EXPECT_TRUE(tray_.waitForMenu(wickerlanePid(), true)) << "the running one opened no menu";
    keepScreenshot("tray-menu-second-start-de.png");
    EXPECT_TRUE(desktop_.wickerlane().isRunning());
}

TEST_F(TrayEndToEnd, QuitSignalsEndItWithOneLineAndStatusZero) {
    desktop_.writeSettings();
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"},
                                       std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        ChildProcess wickerlane({WICKERLANE_EXECUTABLE}, desktop_.session().environment(),
                                ChildProcess::Stderr::Capture);
        // Launch has run inside the event loop: from here on the loop watches the signals.
        ASSERT_TRUE(wickerlane.waitForLine("Successfully registered for launch at login"));
        wickerlane.kill(signal);
        const auto status = wickerlane.waitForExit();
        ASSERT_TRUE(status) << "Wickerlane did not end";
        wickerlane.readAvailable();
        EXPECT_TRUE(status->exited) << "ended by signal " << status->signal;
        EXPECT_EQ(status->code, 0);
        ASSERT_FALSE(wickerlane.lines().empty());
        EXPECT_EQ(wickerlane.lines().back(), std::string("Quitting on ") + name);
        EXPECT_EQ(wickerlane.capturedStderr(), "");
    }
}

TEST_F(TrayEndToEnd, ALogoutsSignalsInARowEndItWithOneLine) {
    desktop_.writeSettings();
    ChildProcess wickerlane({WICKERLANE_EXECUTABLE}, desktop_.session().environment(),
                            ChildProcess::Stderr::Capture);
    ASSERT_TRUE(wickerlane.waitForLine("Successfully registered for launch at login"));
    wickerlane.kill(SIGHUP);
    wickerlane.kill(SIGTERM);
    const auto status = wickerlane.waitForExit();
    ASSERT_TRUE(status) << "Wickerlane did not end";
    wickerlane.readAvailable();
    EXPECT_TRUE(status->exited) << "ended by signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    const std::vector<std::string>& lines = wickerlane.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Quitting"); }),
              1);
    // Which of the two arrives first is the kernel's choice.
    EXPECT_TRUE(lines.back().starts_with("Quitting on SIG")) << lines.back();
}

// The X server going away ends Wickerlane the same way whether or not its menu is open: one line
// on standard error, status 1. With the menu open the toolkit used to crash on its way out.
class DisplayLoss : public TrayEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(DisplayLoss, EndsWithOneLineAndStatusOne) {
    const bool menuOpen = GetParam();
    // A session bus of its own: without one, libdbus autolaunches a bus tied to the X display, and
    // the toolkit's accessibility bridge can wait forever on a call to it when the server goes.
    desktop_.session().startSessionBus();
    desktop_.writeSettings();
    desktop_.launchWickerlane();
    startTrayHost();
    const auto found = tray_.waitForEmbeddedIcon(wickerlanePid());
    ASSERT_TRUE(found);
    icon_ = *found;
    if (menuOpen) {
        clickIcon(kLeftButton);
    }

    desktop_.session().stopXServer();
    const auto status = desktop_.wickerlane().waitForExit();
    ASSERT_TRUE(status) << "Wickerlane did not end";
    const std::string errors = desktop_.wickerlane().capturedStderr();
    EXPECT_TRUE(status->exited) << "ended by signal " << status->signal << "\n" << errors;
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(errors,
              "Wickerlane lost the connection to the X server: the connection broke (the X server "
              "went away)\n");
}

INSTANTIATE_TEST_SUITE_P(Menu, DisplayLoss, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Open" : "Closed";
                         });

TEST(NoDisplay, ItSaysWhatIsMissingBeforeTheToolkitStarts) {
    const std::map<std::string, std::string> base{
        {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
        {"HOME", "/nonexistent"},
        {"LANG", "C.UTF-8"}};
    struct Case {
        std::optional<std::string> display;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "Wickerlane needs an X11 display: DISPLAY is not set\n"},
        {":64999", "Wickerlane needs an X11 display: no X server answers at :64999\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.value_or("unset"));
        auto environment = base;
        if (c.display) {
            environment["DISPLAY"] = *c.display;
        }
        ChildProcess wickerlane({WICKERLANE_EXECUTABLE}, environment,
                                ChildProcess::Stderr::Capture);
        const auto status = wickerlane.waitForExit();
        ASSERT_TRUE(status);
        wickerlane.readAvailable();
        EXPECT_TRUE(status->exited) << "ended by signal " << status->signal;
        EXPECT_EQ(status->code, 1);
        EXPECT_EQ(wickerlane.capturedStderr(), c.line);
        EXPECT_TRUE(wickerlane.lines().empty());
    }
}
}  // namespace
}  // namespace wl::test
