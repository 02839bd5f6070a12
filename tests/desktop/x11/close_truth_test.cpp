// A close counts only when a left click on the close button was the last thing the user did
// before the window went, the window manager closed it for that click, and the process asked to
// quit is proven to own the window and may be asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

std::string couldNotTerminate(const std::string& name) {
    return "WARNING: Could not terminate app '" + name + "': ";
}

// X hands the next client the resource range the last one left: on a quiet desktop the relaunched
// application gets exactly the window id of the one just closed.
TEST(CloseTruth, AnApplicationStartedAgainUnderTheSameWindowIdIsWatchedAgain) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    xcb_window_t firstId = XCB_NONE;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto fixture = desktop.startFixture();
        if (round == 1) {
            firstId = fixture.windows[0];
        } else {
            ASSERT_EQ(fixture.windows[0], firstId) << "the server gave the window a new id";
        }
        ASSERT_TRUE(desktop.waitForObservation("Fixture"));
        desktop.clickCloseButton(fixture.windows[0]);
        EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
        EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
    }
}

// On a busy desktop Wickerlane may hear of a close long after the window went: what counts is
// when the server took the window away. Stopped, Wickerlane hears of it more than a second late.
TEST(CloseTruth, ACloseHeardLateIsJudgedByWhenTheWindowWent) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.wickerlane().kill(SIGSTOP);
    desktop.clickCloseButton(fixture.windows[0]);
    ASSERT_TRUE(fixture.process->waitForLine("closed " + hexId(fixture.windows[0])));
    ASSERT_TRUE(desktop.x().waitForUnmanaged(fixture.windows[0]));
    // Deliberately longer than the time a click may take to close a window.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    desktop.wickerlane().kill(SIGCONT);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// The press lies inside the square the old rule took for the button (as high as the title bar)
// but beside Openbox's real button; what closes the window afterwards is not a click on it.
TEST(CloseTruth, APressBesideTheButtonThenAKeyboardOrAnotherProgramsCloseQuitsNothing) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    struct Case {
        const char* what;
        std::function<void(xcb_window_t)> close;
    };
    const Case cases[] = {
        {"Alt+F4", [&](xcb_window_t) { desktop.x().pressKey("Alt+F4"); }},
        {"a pager's close request", [&](xcb_window_t w) { desktop.x().requestClose(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fixture = desktop.startFixture();
        ASSERT_TRUE(desktop.waitForObservation("Fixture"));
        const auto beside = desktop.x().fromFrameTopRight(fixture.windows[0], -19, 10);
        ASSERT_TRUE(beside);
        desktop.x().clickLeft(beside->first, beside->second);

        c.close(fixture.windows[0]);

        ASSERT_TRUE(fixture.process->waitForLine("closed " + hexId(fixture.windows[0])));
        ASSERT_TRUE(desktop.x().waitForUnmanaged(fixture.windows[0]));
        desktop.barrier();
        EXPECT_FALSE(anyLineStartsWith(desktop.wickerlane().lines(), callbackPrefix("Fixture")));
        EXPECT_TRUE(fixture.process->isRunning());
        fixture.process->writeLine("quit");
        ASSERT_TRUE(fixture.process->waitForExit());
    }
}

// ssh -X: the X server names the local forwarder as the owner; the window says it comes from
// another computer. Signalling the forwarder would end the whole remote session.
TEST(CloseTruth, AWindowFromAnotherComputerIsNeverTerminated) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    auto forwarded = desktop.startFixture({"--client-machine", "faraway.example.org"});
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.clickCloseButton(forwarded.windows[0]);

    const auto line = desktop.wickerlane().waitForLine(
        [](const std::string& l) { return l.starts_with(couldNotTerminate("Fixture")); });
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, couldNotTerminate("Fixture") +
                         "its window comes from another computer ('faraway.example.org')");
    desktop.barrier();
    EXPECT_TRUE(forwarded.process->isRunning());
}

// Without X-Resource the only word on a window's owner is the client's own _NET_WM_PID, which it
// can set to any process of the user.
TEST(CloseTruth, AForgedPidWithoutXResourceIsNeverSignalled) {
    DesktopHarness desktop(XSession::WindowManager::Openbox, {"-extension", "X-Resource"});
    desktop.startWickerlane();
    ChildProcess victim({"sleep", "600"}, desktop.session().environment());
    auto forger =
        desktop.startFixture({"--class", "Forger", "--claim-pid", std::to_string(victim.pid())});
    ASSERT_TRUE(desktop.waitForObservation("Forger"));

    desktop.clickCloseButton(forger.windows[0]);

    const auto line = desktop.wickerlane().waitForLine(
        [](const std::string& l) { return l.starts_with(couldNotTerminate("Forger")); });
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, couldNotTerminate("Forger") + "its window names process " +
                         std::to_string(victim.pid()) +
                         ", which the X server cannot confirm and which holds no connection to it");
    desktop.barrier();
    EXPECT_TRUE(victim.isRunning());
    EXPECT_TRUE(forger.process->isRunning());
}

TEST(CloseTruth, AnHonestPidWithoutXResourceIsVerifiedByItsConnection) {
    DesktopHarness desktop(XSession::WindowManager::Openbox, {"-extension", "X-Resource"});
    desktop.startWickerlane();
    auto fixture = desktop.startFixture();
    ASSERT_TRUE(desktop.waitForObservation("Fixture"));

    desktop.clickCloseButton(fixture.windows[0]);

    EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine("Fixture")));
    EXPECT_TRUE(killedBySigterm(fixture.process->waitForExit()));
}

// The window belongs to the process that started Wickerlane (this test), as a terminal's window
// belongs to the terminal Wickerlane was started from.
TEST(CloseTruth, TheProcessThatStartedWickerlaneIsNeverSignalled) {
    DesktopHarness desktop;
    desktop.startWickerlane();
    XTestConnection own(desktop.session().display());
    const xcb_window_t window = xcb_generate_id(own.raw());
    const std::uint32_t values[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(own.raw(), XCB_COPY_FROM_PARENT, window, own.root(), 100, 100, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      values);
    const char wmClass[] = "ancestor\0Ancestor";
    xcb_change_property(own.raw(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const xcb_atom_t protocols = own.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = own.atom("WM_DELETE_WINDOW");
    xcb_change_property(own.raw(), XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_map_window(own.raw(), window);
    own.sync();
    ASSERT_TRUE(desktop.x().waitForManaged(window));
    desktop.x().requestActivate(window);
    ASSERT_TRUE(desktop.waitForObservation("Ancestor"));

    desktop.clickCloseButton(window);
    bool asked = false;
    ASSERT_TRUE(own.waitUntil([&] { return asked; }, Deadline(),
                              [&](const xcb_generic_event_t& event) {
                                  const auto& message =
                                      reinterpret_cast<const xcb_client_message_event_t&>(event);
                                  asked = asked ||
                                          ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                                           message.data.data32[0] == deleteWindow);
                              }));
    xcb_destroy_window(own.raw(), window);
    own.sync();

    const auto line = desktop.wickerlane().waitForLine(
        [](const std::string& l) { return l.starts_with(couldNotTerminate("Ancestor")); });
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, couldNotTerminate("Ancestor") + "process " + std::to_string(::getpid()) +
                         " started Wickerlane");
}

}  // namespace
}  // namespace wl::test
