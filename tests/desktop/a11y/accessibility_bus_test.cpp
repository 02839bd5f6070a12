// The accessibility-bus reader on its own, against real GTK 3 and GTK 4 applications on a
// private Xvfb + Openbox desktop with a session bus of its own (at-spi2-core starts the
// accessibility bus on demand). The test thread is the reader's caller thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/desktop/a11y/AccessibilityBus.h"
#include "support/DesktopHarness.h"
#include "support/WorkQueue.h"

namespace wl::desktop::a11y {
namespace {

using test::Deadline;
using test::DesktopHarness;
using test::FixtureClient;
using test::Toolkit;
using test::WorkQueue;

// One watched window: the last location the reader reported, and how many reports came.
struct Watched {
    std::optional<CloseButtonLocation> location;
    int reports = 0;
    std::unique_ptr<CloseButtonWatch> watch;
};

class AccessibilityBusTest : public ::testing::Test {
protected:
    AccessibilityBusTest() {
        desktop_.session().startSessionBus();
        // The reader finds the session bus where every program does: in its environment.
        for (const auto& [key, value] : desktop_.session().environment()) {
            ::setenv(key.c_str(), value.c_str(), 1);
        }
    }

    std::unique_ptr<Watched> watch(AccessibilityBus& bus, const FixtureClient& client) {
        auto watched = std::make_unique<Watched>();
        const auto frame = desktop_.x().frameOf(client.windows.at(0)).value();
        watched->watch =
            bus.watch({client.process->pid(), {double(frame.width), double(frame.height)}},
                      [w = watched.get()](std::optional<CloseButtonLocation> location) {
                          w->location = location;
                          ++w->reports;
                      });
        return watched;
    }

    // The toolkit's own close button, relative to the window's surface.
    test::ScreenRect toolkitButton(const FixtureClient& client, const std::string& which) {
        auto button = desktop_.gtkButton(client, which);
        const auto frame = desktop_.x().frameOf(client.windows.at(0)).value();
        button.x -= frame.x;
        button.y -= frame.y;
        return button;
    }

    static platform::Rect placed(const CloseButtonLocation& location,
                                 const test::ScreenRect& frame) {
        return buttonInSurface(location, {double(frame.width), double(frame.height)}, std::nullopt)
            .value_or(platform::Rect{});
    }

    DesktopHarness desktop_;
    WorkQueue queue_;
};

bool contains(const test::ScreenRect& outer, const platform::Rect& inner) {
    return outer.x <= inner.origin.x && outer.y <= inner.origin.y &&
           inner.origin.x + inner.size.width <= outer.x + outer.width &&
           inner.origin.y + inner.size.height <= outer.y + outer.height;
}

TEST_F(AccessibilityBusTest,
       FindsTheCloseButtonWhereTheToolkitDrawsItAndLosesItWithItsApplication) {
    AccessibilityBus bus(queue_.poster(), [](const std::string& reason) {
        ADD_FAILURE() << "no accessibility bus: " << reason;
    });
    auto gtk3 = desktop_.startGtkFixture(Toolkit::Gtk3, "Three");
    auto gtk4 = desktop_.startGtkFixture(Toolkit::Gtk4, "Four");
    auto three = watch(bus, gtk3);
    auto four = watch(bus, gtk4);
    ASSERT_TRUE(queue_.runUntil([&] { return three->location && four->location; }));

    // GTK 3 reports the button itself.
    const auto frame3 = desktop_.x().frameOf(gtk3.windows[0]).value();
    const auto button3 = toolkitButton(gtk3, "close");
    EXPECT_EQ(placed(*three->location, frame3),
              (platform::Rect{{double(button3.x), double(button3.y)},
                              {double(button3.width), double(button3.height)}}));
    // GTK 4.8 reports the icon inside it, relative to the window inside its border.
    const auto frame4 = desktop_.x().frameOf(gtk4.windows[0]).value();
    const auto button4 = toolkitButton(gtk4, "close");
    const auto icon4 = placed(*four->location, frame4);
    EXPECT_TRUE(contains(button4, icon4)) << icon4.origin.x << "," << icon4.origin.y;
    EXPECT_EQ(icon4.origin.x + icon4.size.width / 2, button4.x + button4.width / 2);

    gtk3.process->writeLine("quit");
    ASSERT_TRUE(queue_.runUntil([&] { return !three->location; }));
    EXPECT_TRUE(four->location);
}

TEST_F(AccessibilityBusTest, AResizedWindowsButtonFollowsItsEdge) {
    AccessibilityBus bus(queue_.poster(), [](const std::string&) {});
    auto app = desktop_.startGtkFixture(Toolkit::Gtk3, "Resized");
    auto watched = watch(bus, app);
    ASSERT_TRUE(queue_.runUntil([&] { return watched->location.has_value(); }));
    const auto before = *watched->location;

    const xcb_window_t window = app.windows[0];
    desktop_.x().requestResize(window, 520, 300);
    ASSERT_TRUE(desktop_.x().waitForSize(window, 520, 300));
    watched->watch->surfaceResized({520, 300});
    // The button moves with the right edge; the frame's new size alone is a reading taken before
    // the toolkit laid the title bar out again.
    ASSERT_TRUE(queue_.runUntil([&] {
        return watched->location &&
               watched->location->buttonInFrame.origin.x != before.buttonInFrame.origin.x;
    }));

    app.process->writeLine("where");
    ASSERT_TRUE(app.process->waitForLine(
        [](const std::string& l) { return l.starts_with("button close"); }));
    const auto button = toolkitButton(app, "close");
    const auto frame = desktop_.x().frameOf(window).value();
    EXPECT_EQ(placed(*watched->location, frame).origin.x, button.x);
    EXPECT_EQ(watched->location->frameSize, (platform::Size{520, 300}));
}

// The toolkit rebuilds its window controls when their layout changes: the reader hears of it on
// the bus (children removed and added, new ones shown) and reads the window again, with nothing
// asked of it. The reader is the only one on the bus asking for events, so it must have started
// the registry that hands its request to the applications.
TEST_F(AccessibilityBusTest, ButtonsLaidOutAnewAreFollowedFromTheBusEvents) {
    AccessibilityBus bus(queue_.poster(), [](const std::string&) {});
    for (const Toolkit toolkit : {Toolkit::Gtk3, Toolkit::Gtk4}) {
        SCOPED_TRACE(test::toolkitName(toolkit));
        auto app =
            desktop_.startGtkFixture(toolkit, std::string("Relaid") + test::toolkitName(toolkit));
        auto watched = watch(bus, app);
        ASSERT_TRUE(queue_.runUntil([&] { return watched->location.has_value(); }));
        const auto frame = desktop_.x().frameOf(app.windows[0]).value();
        ASSERT_GT(placed(*watched->location, frame).origin.x, frame.width / 2);

        // The controls at the start, as some desktops set them for every application.
        app.process->writeLine("layout close,minimize,maximize:");
        ASSERT_TRUE(queue_.runUntil([&] {
            return watched->location &&
                   placed(*watched->location, frame).origin.x < frame.width / 2;
        }));

        app.process->writeLine("where");
        ASSERT_TRUE(app.process->waitForLine(
            [](const std::string& l) { return l.starts_with("button close"); }));
        const auto button = toolkitButton(app, "close");
        const auto found = placed(*watched->location, frame);
        EXPECT_TRUE(contains(button, found)) << found.origin.x << "," << found.origin.y;
    }
}

// The silent application's calls wait far longer than the test: were they in the way, the other
// window's button would never come.
TEST_F(AccessibilityBusTest, AnApplicationThatNeverAnswersDelaysNoOtherWindow) {
    AccessibilityBus bus(
        queue_.poster(), [](const std::string&) {}, std::chrono::minutes(5));
    auto silent = desktop_.startGtkFixture(Toolkit::Gtk3, "Silent");
    auto first = watch(bus, silent);
    ASSERT_TRUE(queue_.runUntil([&] { return first->location.has_value(); }));
    silent.process->writeLine("freeze");
    ASSERT_TRUE(silent.process->waitForLine("frozen"));
    // A second window watch of the silent application asks it anew; it never answers.
    auto again = watch(bus, silent);

    auto answering = desktop_.startGtkFixture(Toolkit::Gtk4, "Answering");
    auto other = watch(bus, answering);
    EXPECT_TRUE(queue_.runUntil([&] { return other->location.has_value(); }));
    EXPECT_EQ(again->reports, 0);
}

TEST_F(AccessibilityBusTest, WithoutASessionBusItSaysSoOnce) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");  // and XDG_RUNTIME_DIR holds no bus
    std::vector<std::string> reasons;
    AccessibilityBus bus(queue_.poster(),
                         [&reasons](const std::string& reason) { reasons.push_back(reason); });
    EXPECT_TRUE(queue_.runUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons, std::vector<std::string>{
                           "there is no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)"});
}

}  // namespace
}  // namespace wl::desktop::a11y
