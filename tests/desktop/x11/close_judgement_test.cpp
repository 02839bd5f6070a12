// Which closes count as made by a left click on the close button, over hand-written streams.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/x11/CloseJudgement.h"

namespace wl::desktop::x11 {
namespace {

using Kind = StreamEvent::Kind;

// The low 21 bits number a client's own resources, the bits above them name the client. Window
// 0x00400003 therefore belongs to client 0x00400000, and so does kWindow + 7 in the kill case.
constexpr std::uint32_t kMask = 0x1fffff;
constexpr xcb_window_t kWindow = 0x00400003;          // a client's window
constexpr std::uint32_t kWindowManager = 0x00200000;  // the window manager's client
constexpr std::uint32_t kPager = 0x00600000;          // another program
// Milliseconds. With the release at 1080, a window gone by 2080 is still in time and one gone by
// 2081 is not. A delete request at 1400, 320 after the release, is too late for the window
// manager's reaction.
constexpr CloseBounds kBounds{.windowManagerReaction = 250, .close = 1000};

// Leaves target and sender at their defaults, since input events are not about a window here. For
// key presses the third argument is the key's code, as 64 and 70 in the Alt+F4 case.
StreamEvent input(Kind kind, std::uint32_t time, std::uint8_t button = 1) {
    StreamEvent e;
    e.kind = kind;
    e.time = time;
    e.button = button;
    return e;
}
// `sender` is a client's base, with the low 21 bits clear, so it can be compared directly with the
// window manager's base. Window removals are built here too, with the owning client as sender.
StreamEvent request(Kind kind, std::uint32_t time, xcb_window_t target, std::uint32_t sender) {
    StreamEvent e;
    e.kind = kind;
    e.time = time;
    e.target = target;
    e.senderBase = sender;
    return e;
}
// The usual click that the cases build on: down at 1000, up at 1080, and the window manager's
// delete request 1 ms later.
const StreamEvent press = input(Kind::ButtonPress, 1000);
const StreamEvent release = input(Kind::ButtonRelease, 1080);
const StreamEvent wmDelete = request(Kind::DeleteRequest, 1081, kWindow, kWindowManager);

struct Case {
    const char* what;
    // In the order of the stream. The drag case lists the release before the press, so that press
    // has no release after it.
    std::vector<StreamEvent> history;
    // When this process learned that the window was gone. A recorded removal of the same window
    // counts instead: with goneBy 4000 but a removal at 1300, the close came 220 after the release
    // and is in time.
    std::uint32_t goneBy;
    // WindowManagerRequest needs a delete or kill request from the window manager after the click.
    // For WindowGone the click and the window's going are enough, but another program's request
    // still rules the click out.
    CloseEvidence evidence;
    bool closedByClick;
};

// Cases come in pairs where possible: the same history is judged with another evidence, sender,
// target or time, so a wrong answer points to the one rule that differs.
TEST(CloseJudgement, OnlyALeftClickRightBeforeTheCloseCounts) {
    const Case cases[] = {
        {"the window manager asks right after the click",
         {press, release, wmDelete},
         1090,
         CloseEvidence::WindowManagerRequest,
         true},
        {"the window manager kills the client instead",
         {press, release, request(Kind::KillRequest, 1082, kWindow + 7, kWindowManager)},
         1090,
         CloseEvidence::WindowManagerRequest,
         true},
        {"a kill of some other client",
         {press, release, request(Kind::KillRequest, 1082, 0x00800001, kWindowManager)},
         1090,
         CloseEvidence::WindowManagerRequest,
         false},
        {"the window went by itself after the click",
         {press, release},
         1090,
         CloseEvidence::WindowManagerRequest,
         false},
        {"a client-drawn button: the window going is enough",
         {press, release},
         1090,
         CloseEvidence::WindowGone,
         true},
        {"a key after the click (Alt+F4)",
         {press, release, input(Kind::KeyPress, 1500, 64), input(Kind::KeyPress, 1501, 70),
          request(Kind::DeleteRequest, 1502, kWindow, kWindowManager)},
         1510,
         CloseEvidence::WindowManagerRequest,
         false},
        {"a press without its release (a drag)",
         {release, press, wmDelete},
         1090,
         CloseEvidence::WindowManagerRequest,
         false},
        {"the right button",
         {input(Kind::ButtonPress, 1000, 3), input(Kind::ButtonRelease, 1080, 3), wmDelete},
         1090,
         CloseEvidence::WindowManagerRequest,
         false},
        {"another program asked the window manager to close it",
         {press, release, request(Kind::CloseRequest, 1200, kWindow, kPager),
          request(Kind::DeleteRequest, 1201, kWindow, kWindowManager)},
         1210,
         CloseEvidence::WindowManagerRequest,
         false},
        {"another program asked the client itself",
         {press, release, request(Kind::DeleteRequest, 1100, kWindow, kPager)},
         1110,
         CloseEvidence::WindowGone,
         false},
        {"a request about another window changes nothing",
         {press, release, request(Kind::CloseRequest, 1081, 0x00800001, kPager), wmDelete},
         1090,
         CloseEvidence::WindowManagerRequest,
         true},
        {"the window manager asked too late to be the click's doing",
         {press, release, request(Kind::DeleteRequest, 1400, kWindow, kWindowManager)},
         1410,
         CloseEvidence::WindowManagerRequest,
         false},
        {"the window went too long after the click",
         {press, release, wmDelete},
         2081,
         CloseEvidence::WindowManagerRequest,
         false},
        {"the client took the window away in time; this process heard of it late",
         {press, release, wmDelete, request(Kind::WindowRemoval, 1300, kWindow, 0x00400000)},
         4000,
         CloseEvidence::WindowManagerRequest,
         true},
        {"a client-drawn button: its window taken away too late",
         {press, release, request(Kind::WindowRemoval, 2100, kWindow, 0x00400000)},
         2110,
         CloseEvidence::WindowGone,
         false},
        {"the removal of another window is not this one's",
         {press, release, request(Kind::WindowRemoval, 1100, 0x00800001, 0x00800000)},
         4000,
         CloseEvidence::WindowGone,
         false},
        {"the bound holds exactly",
         {press, release, wmDelete},
         2080,
         CloseEvidence::WindowManagerRequest,
         true},
        {"times wrap around",
         {input(Kind::ButtonPress, 0xfffffff0), input(Kind::ButtonRelease, 0xfffffffa),
          request(Kind::DeleteRequest, 0x2, kWindow, kWindowManager)},
         0x10,
         CloseEvidence::WindowManagerRequest,
         true},
        {"nothing recorded", {}, 10, CloseEvidence::WindowGone, false},
    };
    // Server times are 32-bit and wrap, so they must be compared by unsigned difference. In the
    // wrapping case the release is at 0xfffffffa, the request at 0x2 is 8 ms later and the
    // window's end at 0x10 is 22 ms later, both within the bounds although the numbers are
    // smaller.
    for (const Case& c : cases) {
        // The client's base is derived from the window id with the mask, as 0x00400003 gives
        // 0x00400000. A kill request is matched by this base, because it may name any resource of
        // the client.
        const DepartedWindow window{.id = kWindow,
                                    .clientBase = kWindow & ~kMask,
                                    .windowManagerBase = kWindowManager,
                                    .resourceMask = kMask,
                                    .goneBy = c.goneBy};
        EXPECT_EQ(closedByLeftClick(c.history, window, c.evidence, kBounds), c.closedByClick)
            << c.what;
    }
}

}  // namespace
}  // namespace wl::desktop::x11
