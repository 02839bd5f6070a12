// The GNOME-on-Wayland backend's rules, without a Shell: the click judgement,
// the extension's messages, and where close buttons are.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../x11/RunEventsUntil.h"
#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/wayland/AccessibleCloseButtons.h"
#include "platform/desktop/wayland/CloseButtonLocator.h"
#include "platform/desktop/wayland/LastClick.h"
#include "platform/desktop/wayland/WindowWatcherProtocol.h"
#include "platform/desktop/x11/CloseNotifications.h"

namespace wl::desktop::wayland {
namespace {

using namespace std::chrono_literals;
using x11::CloseButtonSide;

// The rows below differ from the first in what happened to the click or when the window went. In
// that first row press 5 lands on window 7, the release comes at 1100 ms and the window goes at
// 1140 ms with the input serial still 5, so the click closed it.
TEST(LastClick, OnlyAReleasedClickOnTheWindowWithNothingPressedSinceClosesIt) {
    constexpr WindowId kWindow = 7;
    const LeftPress press{5, kWindow, {10, 10}, 1000ms};
    struct Case {
        const char* what;
        bool pressed;
        // Names the press it ends. Empty means released() is not called; 4 does not match press 5
        // and counts as no release.
        std::optional<std::uint32_t> releasedSerial;
        WindowId closing;
        // The input serial at the moment the window went. It must still be the press's own: 6
        // after press 5 means that something else was pressed in between.
        std::uint32_t closingSerial;
        // Counted from the release, not from the press. At -1 ms the window goes at 1099 ms, after
        // the press at 1000 ms but before the button came up.
        std::chrono::microseconds closingAfterRelease;
        bool closed;
    };
    // Taken from the X11 backend's constant, so the rows at the limit follow it if it changes. The
    // limit itself still counts; one millisecond more does not.
    const MonotonicTime bound = std::chrono::milliseconds(x11::kCloseByButtonBounds.close);
    const Case cases[] = {
        {"closed right after the release", true, 5, kWindow, 5, 40ms, true},
        {"closed at the bound", true, 5, kWindow, 5, bound, true},
        {"closed after the bound", true, 5, kWindow, 5, bound + 1ms, false},
        {"a key pressed since", true, 5, kWindow, 6, 40ms, false},
        {"another window went", true, 5, 8, 5, 40ms, false},
        {"never released", true, std::nullopt, kWindow, 5, 40ms, false},
        {"a release of another press", true, 4, kWindow, 5, 40ms, false},
        {"no click at all", false, std::nullopt, kWindow, 5, 40ms, false},
        {"went before the release", true, 5, kWindow, 5, -1ms, false},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, or a row without a press or a release would be judged by
        // the click of the row before.
        LastClick lastClick;
        if (c.pressed) {
            lastClick.pressed(press);
        }
        const auto releasedAt = 1100ms;
        if (c.releasedSerial) {
            lastClick.released(*c.releasedSerial, releasedAt);
        }
        EXPECT_EQ(lastClick.closed(c.closing, c.closingSerial, releasedAt + c.closingAfterRelease),
                  c.closed)
            << c.what;
    }
}

// The close at 30 ms carries the second press's serial and comes 20 ms after the first release.
// Only the missing second release speaks against it, so a release kept from press 1 would wrongly
// make this a click.
TEST(LastClick, ANewPressForgetsTheReleaseOfTheOneBefore) {
    LastClick lastClick;
    lastClick.pressed({1, 7, {0, 0}, 0ms});
    lastClick.released(1, 10ms);
    lastClick.pressed({2, 7, {0, 0}, 20ms});
    EXPECT_FALSE(lastClick.closed(7, 2, 30ms));
}

// A window as the extension sends it, in the interface's order.
GVariant* windowValue(guint64 id, guint32 pid, const char* client, const char* type,
                      bool decorated) {
    // After the id, pid, client type, window type and decorated flag come frame, buffer and client
    // area as x, y, width, height, then application id, class and instance. The arguments are
    // variadic, so their widths must match the signature, which is why the id is a guint64. The
    // result is a floating reference that the builder takes over.
    return g_variant_new("(tussb(iiii)(iiii)(iiii)sss)", id, pid, client, type, decorated, 37, 37,
                         200, 187, 27, 29, 220, 205, 37, 74, 200, 150, "org.example.App.desktop",
                         "Example", "example");
}

TEST(WindowWatcherProtocol, ASubscriptionAnswerBecomesASnapshot) {
    GVariantBuilder windows;
    g_variant_builder_init(&windows, G_VARIANT_TYPE("a(tussb(iiii)(iiii)(iiii)sss)"));
    // 4294967297 is 2^32 + 1: an id cut to 32 bits anywhere on the way would arrive as 1 and fail
    // the checks below.
    g_variant_builder_add_value(&windows, windowValue(4294967297, 1234, "x11", "normal", true));
    g_variant_builder_add_value(&windows, windowValue(4294967298, 0, "wayland", "dialog", false));
    // g_variant_new ends the builder and takes its contents, so the builder needs no clearing.
    // Sinking the floating reference makes the reply this test's own, to be released once.
    GVariant* reply = g_variant_ref_sink(g_variant_new("(ua(tussb(iiii)(iiii)(iiii)sss)t(ii))", 1u,
                                                       &windows, guint64(4294967298), 1280, 800));

    const auto snapshot = snapshotFrom(reply);
    // Released before the checks, so the snapshot must hold its own copies of the strings instead
    // of pointing into the message.
    g_variant_unref(reply);

    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->revision, 1u);
    EXPECT_EQ(snapshot->focusWindow, 4294967298u);
    EXPECT_EQ(snapshot->desktopSize, (platform::Size{1280, 800}));
    ASSERT_EQ(snapshot->windows.size(), 2u);
    const ShellWindow& framed = snapshot->windows[0];
    EXPECT_EQ(framed.id, 4294967297u);
    EXPECT_EQ(framed.pid, 1234);
    EXPECT_EQ(framed.clientType, ClientType::X11);
    EXPECT_EQ(framed.type, "normal");
    EXPECT_TRUE(framed.decorated);
    EXPECT_EQ(framed.frame, (platform::Rect{{37, 37}, {200, 187}}));
    EXPECT_EQ(framed.buffer, (platform::Rect{{27, 29}, {220, 205}}));
    EXPECT_EQ(framed.clientArea, (platform::Rect{{37, 74}, {200, 150}}));
    EXPECT_EQ(framed.appId, "org.example.App.desktop");
    EXPECT_EQ(framed.wmClass, "Example");
    EXPECT_EQ(framed.wmInstance, "example");
    EXPECT_EQ(snapshot->windows[1].clientType, ClientType::Wayland);
    EXPECT_EQ(snapshot->windows[1].pid, 0);
}

TEST(WindowWatcherProtocol, MessagesOfAnotherShapeAreRefused) {
    // A valid message, but of a shape that no parser here accepts. Reading a GVariant with a
    // format that does not match its type is an error in GLib, so a parser must find the mismatch
    // first and answer empty.
    GVariant* wrong = g_variant_ref_sink(g_variant_new("(u)", 2u));
    EXPECT_FALSE(snapshotFrom(wrong));
    EXPECT_FALSE(windowsFrom(wrong));
    EXPECT_FALSE(changedWindowFrom(wrong));
    EXPECT_FALSE(leftPressFrom(wrong));
    EXPECT_FALSE(leftReleaseFrom(wrong));
    EXPECT_FALSE(windowClosingFrom(wrong));
    EXPECT_FALSE(focusWindowFrom(wrong));
    EXPECT_FALSE(desktopSizeFrom(wrong));
    // GDBus gives a null reply when a call fails, so null must also end in an empty answer.
    EXPECT_FALSE(snapshotFrom(nullptr));
    g_variant_unref(wrong);
}

TEST(WindowWatcherProtocol, PressesAndClosesCarryTheirSerials) {
    // A press sends the serial before the window, a close the window before the serial. The
    // different values 9 and 3 would show the two being swapped. Times are 64-bit microseconds and
    // arrive unscaled.
    GVariant* press =
        g_variant_ref_sink(g_variant_new("(utddx)", 9u, guint64(3), 219.5, 55.0, gint64(2000)));
    GVariant* closing = g_variant_ref_sink(g_variant_new("(tux)", guint64(3), 9u, gint64(2100)));
    const auto parsedPress = leftPressFrom(press);
    const auto parsedClosing = windowClosingFrom(closing);
    // Released before the ASSERT, which leaves the test at once when it fails and would skip these
    // calls.
    g_variant_unref(press);
    g_variant_unref(closing);
    ASSERT_TRUE(parsedPress && parsedClosing);
    EXPECT_EQ(parsedPress->inputSerial, 9u);
    EXPECT_EQ(parsedPress->window, 3u);
    EXPECT_EQ(parsedPress->location, (platform::Point{219.5, 55.0}));
    EXPECT_EQ(parsedPress->time, 2000us);
    EXPECT_EQ(parsedClosing->window, 3u);
    EXPECT_EQ(parsedClosing->inputSerial, 9u);
    EXPECT_EQ(parsedClosing->time, 2100us);
}

// Stands in for the accessibility reader. It knows only pid 42, the one the fixture's window()
// uses, and has no button until a test sets one, even in the middle of a test.
class FakeClientDrawnButtons final : public ClientDrawnCloseButtons {
public:
    std::optional<platform::Rect> closeButtonOf(const ShellWindow& window) override {
        return window.pid == 42 ? button : std::nullopt;
    }
    std::optional<platform::Rect> button;
};

class CloseButtonLocatorTest : public ::testing::Test {
protected:
    // GIO picks its default settings backend once per process, so the variable has to be set
    // before the first GSettings object is made. The memory backend starts from the schema
    // defaults.
    static void SetUpTestSuite() {
        // The real settings of whoever runs the tests must not count.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }

    static ShellWindow window(bool decorated) {
        ShellWindow window;
        window.pid = 42;
        window.decorated = decorated;
        window.frame = {{37, 37}, {200, 187}};
        window.buffer = {{27, 29}, {220, 205}};
        // With a compositor's frame the client area starts below a title bar of 74 - 37 = 37 px.
        // Without one it is the whole buffer, shadow included.
        window.clientArea = decorated ? platform::Rect{{37, 74}, {200, 150}} : window.buffer;
        return window;
    }

    // A member of the fixture, so it outlives the locators that the tests create as locals.
    qt::QtRunLoop loop_;
};

TEST_F(CloseButtonLocatorTest, MutterFramesHaveTheButtonInTheTitleBarSquareAtTheLayoutsEnd) {
    // GNOME's default layout, "appmenu:close": Mutter's measured button at the right end.
    CloseButtonLocator locator(loop_, std::nullopt, nullptr);
    // With no side given, the layout decides. The frame spans x 37 to 237 and the button 205 to
    // 232, 5 px short of the right edge; its top lies 4 px below the frame's.
    EXPECT_EQ(locator.closeButtonOf(window(true)), (platform::Rect{{205, 41}, {27, 27}}));
    // The user's choice of end wins.
    CloseButtonLocator leftEnd(loop_, CloseButtonSide::Left, nullptr);
    EXPECT_EQ(leftEnd.closeButtonOf(window(true)), (platform::Rect{{41, 41}, {27, 27}}));

    // Not a frame of the compositor's, and nobody to ask where the application draws its own.
    EXPECT_EQ(locator.closeButtonOf(window(false)), std::nullopt);
}

TEST_F(CloseButtonLocatorTest, AChangedButtonLayoutMovesTheButtonThoughTheLayoutIsKept) {
    CloseButtonLocator locator(loop_, std::nullopt, nullptr);
    // Makes the locator read the layout before it changes. Without this first question it might
    // read only the new value, and the test would not show that a kept layout is replaced.
    ASSERT_EQ(locator.closeButtonOf(window(true)), (platform::Rect{{205, 41}, {27, 27}}));

    GSettings* settings = g_settings_new("org.gnome.desktop.wm.preferences");
    // The colon parts the left end from the right, so "close" now stands at the left.
    g_settings_set_string(settings, "button-layout", "close:appmenu");
    // The change is noticed while events are processed, so the question is repeated until the
    // answer moves or runUntil's bound of 5000 ms passes.
    EXPECT_TRUE(desktop::test::runUntil([&] {
        return locator.closeButtonOf(window(true)) == platform::Rect{{41, 41}, {27, 27}};
    }));
    // The memory backend lasts as long as the process; a layout left here would put the button at
    // the wrong end for later tests.
    g_settings_reset(settings, "button-layout");
    g_object_unref(settings);
}

TEST_F(CloseButtonLocatorTest, WindowsThatDrawTheirOwnTitleBarAskTheAccessibilityReader) {
    FakeClientDrawnButtons clientSide;
    CloseButtonLocator locator(loop_, std::nullopt, &clientSide);
    EXPECT_EQ(locator.closeButtonOf(window(false)), std::nullopt);
    // The same locator is asked again, so an earlier empty answer must not be kept.
    clientSide.button = platform::Rect{{197, 43}, {24, 24}};
    EXPECT_EQ(locator.closeButtonOf(window(false)), clientSide.button);
    // A frame of the compositor's is never the application's to report.
    EXPECT_NE(locator.closeButtonOf(window(true)), clientSide.button);
}

TEST_F(CloseButtonLocatorTest, OwnCloseButtonsArePlacedInsideTheBufferByTheShadowTheFrameLeaves) {
    // The buffer holds a client-side shadow of 10/10/8/10 px around the frame.
    const ShellWindow drawsItsOwn = window(false);
    struct Case {
        const char* toolkit;
        // The button relative to the accessible frame, then that frame's size, which tells what
        // the position is measured from.
        a11y::CloseButtonLocation location;
        std::optional<platform::Rect> onDesktop;
    };
    const Case cases[] = {
        // GTK 4 reports the frame as its accessible frame, GTK 3 the whole buffer.
        {"GTK 4", {{{160, 6}, {24, 24}}, {200, 187}}, platform::Rect{{197, 43}, {24, 24}}},
        {"GTK 3", {{{170, 14}, {24, 24}}, {220, 205}}, platform::Rect{{197, 43}, {24, 24}}},
        // Read while the window had another size: nothing until it is read again.
        {"stale", {{{600, 6}, {24, 24}}, {640, 480}}, std::nullopt},
    };
    // For GTK 4 the size 200x187 equals the frame, so its origin is added: 37 + 160 = 197 and 37 +
    // 6 = 43. For GTK 3 the size 220x205 equals the buffer: 27 + 170 = 197 and 29 + 14 = 43.
    // 640x480 matches neither, so there is no answer.
    for (const Case& c : cases) {
        EXPECT_EQ(closeButtonOnDesktop(c.location, drawsItsOwn), c.onDesktop) << c.toolkit;
    }
}

}  // namespace
}  // namespace wl::desktop::wayland
