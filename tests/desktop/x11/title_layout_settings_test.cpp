// The window manager's own title-bar settings as files on disk: a change is seen at the next read,
// whether the file was written in place or replaced, and a file that goes away gives way to the
// next place the window manager looks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TitleLayoutFiles.h"
#include "platform/desktop/x11/TitleLayoutSettings.h"

namespace wl::desktop::x11 {
namespace {

namespace fs = std::filesystem;
using test::described;
using test::rcXml;
using test::write;

class TitleLayoutFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wickerlane-title-layout-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        fs::create_directories(home_ / "openbox");
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(home_);
    }

    fs::path home_;
};

TEST_F(TitleLayoutFiles, OpenboxChangesAreSeenAtTheNextRead) {
    const fs::path announced = home_ / "announced-rc.xml";
    const fs::path users = home_ / "openbox/rc.xml";
    write(announced, rcXml("NLIMC"));
    write(users, rcXml("CNLIM"));
    TitleLayoutSettings settings([&announced] { return announced.string(); });
    EXPECT_EQ(described(settings.layoutOf("Openbox")), "close right");

    // Written in place.
    write(announced, rcXml("CNLI"));
    EXPECT_EQ(described(settings.layoutOf("Openbox")), "close left");

    // Replaced as editors save: a new file renamed over the old one.
    write(home_ / "new-rc.xml", rcXml("NLIM"));
    fs::rename(home_ / "new-rc.xml", announced);
    EXPECT_EQ(described(settings.layoutOf("Openbox")), "no close");

    // Gone: the user's own file is next.
    fs::remove(announced);
    EXPECT_EQ(described(settings.layoutOf("Openbox")), "close left");
}

TEST_F(TitleLayoutFiles, XfwmAndKWinFilesAndTheirDefaults) {
    TitleLayoutSettings settings(nullptr);
    // No files: each window manager's own default.
    EXPECT_EQ(described(settings.layoutOf("Xfwm4")), "close right");
    EXPECT_EQ(described(settings.layoutOf("KWin")), "close right");

    const fs::path xfconf = home_ / "xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml";
    fs::create_directories(xfconf.parent_path());
    write(xfconf, R"(<channel><property name="button_layout" type="string" value="CO|HM"/>)");
    write(home_ / "kwinrc", "[org.kde.kdecoration2]\nButtonsOnLeft=XM\nButtonsOnRight=IA\n");
    EXPECT_EQ(described(settings.layoutOf("Xfwm4")), "close left");
    EXPECT_EQ(described(settings.layoutOf("KWin")), "close left");

    fs::remove(xfconf);
    EXPECT_EQ(described(settings.layoutOf("Xfwm4")), "close right");
}

}  // namespace
}  // namespace wl::desktop::x11
