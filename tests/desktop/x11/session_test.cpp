// What Wickerlane says when the desktop cannot be watched, and when the desktop goes away.
#include <gtest/gtest.h>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

TEST(Session, WithoutAWindowManagerItSaysWhatIsMissingAndWaits) {
    DesktopHarness desktop(XSession::WindowManager::None);
    desktop.launchWickerlane();
    EXPECT_TRUE(desktop.wickerlane().waitForLine(
        "Wickerlane needs an X11 session with an EWMH window manager: no window manager "
        "announces _NET_SUPPORTING_WM_CHECK"));
    EXPECT_TRUE(desktop.wickerlane().isRunning());
}

TEST(Session, UnderWaylandItSaysWhyItCannotWork) {
    DesktopHarness desktop;
    desktop.launchWickerlane({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}});
    EXPECT_TRUE(desktop.wickerlane().waitForLine(
        "Wickerlane needs an X11 session: this is a Wayland session, where a program cannot see "
        "other programs' windows or where the mouse is pressed"));
}

TEST(Session, LosingTheXServerEndsWickerlaneWithOneLineAndAFailureStatus) {
    DesktopHarness desktop;
    desktop.startWickerlane();

    desktop.session().stopXServer();

    const auto status = desktop.wickerlane().waitForExit();
    ASSERT_TRUE(status);
    // Our line comes first; the toolkit's own connection may add its own afterwards.
    const std::string errors = desktop.wickerlane().capturedStderr();
    EXPECT_TRUE(status->exited) << "signal " << status->signal << "\n" << errors;
    EXPECT_NE(status->code, 0);
    EXPECT_TRUE(
        errors.starts_with("Wickerlane lost the connection to the X server: the connection "
                           "broke (the X server went away)\n"))
        << errors;
}

}  // namespace
}  // namespace wl::test
