// The title bar layout is kept between reads and read again once its settings changed: a file
// written in place, replaced by rename, or made in a folder that did not exist yet; a GSettings key
// changed by another process. Until the run loop has heard of a change, the kept layout stands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <string>

#include "RunEventsUntil.h"
#include "TitleLayoutFiles.h"
#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/x11/WatchedTitleLayout.h"

namespace wl::desktop::x11 {
namespace {

namespace fs = std::filesystem;
using test::described;
using test::rcXml;
using test::write;

class WatchedTitleLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wickerlane-watched-layout-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        // A backend of our own: the user's settings stay untouched. Read once per process.
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(home_);
    }

    // Runs the loop until the layout reads `expected`; the layout read last.
    std::string runUntilLayout(WatchedTitleLayout& layout, std::string_view windowManager,
                               const std::string& expected) {
        std::string now;
        desktop::test::runUntil([&] {
            now = described(layout.layoutOf(windowManager));
            return now == expected;
        });
        return now;
    }

    qt::QtRunLoop loop_;
    fs::path home_;
};

TEST_F(WatchedTitleLayoutTest, OpenboxFileChangesAreSeenOnceTheLoopHeardOfThem) {
    const fs::path announced = home_ / "session/rc.xml";  // its folder is made later
    WatchedTitleLayout layout(loop_, [&announced] { return announced.string(); });
    const std::string before = described(layout.layoutOf("Openbox"));  // the system's file

    fs::create_directories(announced.parent_path());
    write(announced, rcXml("CNLIM"));
    EXPECT_EQ(runUntilLayout(layout, "Openbox", "close left"), "close left");

    // Written in place: kept until the loop reads the change.
    write(announced, rcXml("NLIMC"));
    EXPECT_EQ(described(layout.layoutOf("Openbox")), "close left");
    EXPECT_EQ(runUntilLayout(layout, "Openbox", "close right"), "close right");

    // Replaced as editors save: a new file renamed over the old one.
    write(home_ / "session/new-rc.xml", rcXml("NLIM"));
    fs::rename(home_ / "session/new-rc.xml", announced);
    EXPECT_EQ(described(layout.layoutOf("Openbox")), "close right");
    EXPECT_EQ(runUntilLayout(layout, "Openbox", "no close"), "no close");

    // Another file in the same folder changes nothing kept.
    write(home_ / "session/other.xml", rcXml("CNLIM"));
    QCoreApplication::processEvents();
    EXPECT_EQ(described(layout.layoutOf("Openbox")), "no close");

    // The folder goes: the next place Openbox looks.
    fs::remove_all(announced.parent_path());
    EXPECT_EQ(runUntilLayout(layout, "Openbox", before), before);
}

TEST_F(WatchedTitleLayoutTest, XfwmAndKWinFilesMadeLater) {
    WatchedTitleLayout layout(loop_, nullptr);
    EXPECT_EQ(described(layout.layoutOf("Xfwm4")), "close right");  // the default: no file yet

    const fs::path xfconf = home_ / "xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml";
    fs::create_directories(xfconf.parent_path());
    write(xfconf, R"(<channel><property name="button_layout" type="string" value="CO|HM"/>)");
    EXPECT_EQ(runUntilLayout(layout, "Xfwm4", "close left"), "close left");

    // Another window manager's layout is its own.
    EXPECT_EQ(described(layout.layoutOf("KWin")), "close right");
    write(home_ / "kwinrc", "[org.kde.kdecoration2]\nButtonsOnLeft=XM\nButtonsOnRight=IA\n");
    EXPECT_EQ(runUntilLayout(layout, "KWin", "close left"), "close left");
}

// The schema of each window manager that keeps its layout in GSettings, changed with the
// `gsettings` tool as a user would.
TEST_F(WatchedTitleLayoutTest, GSettingsChangesFromAnotherProcess) {
    struct Case {
        const char* windowManager;
        const char* schema;
    };
    for (const Case& c : {Case{"Mutter", "org.gnome.desktop.wm.preferences"},
                          Case{"Metacity (Marco)", "org.mate.Marco.general"}}) {
        SCOPED_TRACE(c.windowManager);
        WatchedTitleLayout layout(loop_, nullptr);
        EXPECT_EQ(described(layout.layoutOf(c.windowManager)), "close right");  // the defaults

        ASSERT_EQ(QProcess::execute("gsettings", {"set", c.schema, "button-layout", "close:menu"}),
                  0);
        EXPECT_EQ(described(layout.layoutOf(c.windowManager)), "close right");
        EXPECT_EQ(runUntilLayout(layout, c.windowManager, "close left"), "close left");

        ASSERT_EQ(QProcess::execute("gsettings", {"set", c.schema, "button-layout", "menu:"}), 0);
        EXPECT_EQ(runUntilLayout(layout, c.windowManager, "no close"), "no close");
    }
}

}  // namespace
}  // namespace wl::desktop::x11
