// The two sources of the ordered input stream, in process against a private Xvfb. (Xvfb cannot run
// without RECORD but with XTEST, so the XInput fallback cannot be reached through
// build/wickerlane.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <mutex>
#include <optional>

#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/RecordInput.h"
#include "platform/desktop/x11/XInputRawInput.h"
#include "support/XDriver.h"
#include "support/XSession.h"

namespace wl::test {
namespace {

using desktop::x11::RecordInput;
using desktop::x11::StreamEvent;
using Kind = StreamEvent::Kind;

class InputSources : public ::testing::Test {
protected:
    InputSources() : session_(XSession::WindowManager::None), x_(session_.display()) {
        ::setenv("DISPLAY", session_.display().c_str(), 1);
    }

    XSession session_;
    XDriver x_;
};

std::vector<Kind> kindsOf(const std::vector<StreamEvent>& events) {
    std::vector<Kind> kinds;
    for (const StreamEvent& e : events) {
        kinds.push_back(e.kind);
    }
    return kinds;
}

TEST_F(InputSources, RecordHandsOnInputAndCloseRequestsInOrderBeforeTheMarker) {
    std::mutex mutex;
    std::vector<StreamEvent> events;
    auto record = RecordInput::start([&](const StreamEvent& event) {
        const std::lock_guard lock(mutex);
        events.push_back(event);
    });
    ASSERT_TRUE(record);

    x_.clickLeft(321, 654);
    x_.pressKey("F4");
    x_.requestClose(0x123456);  // as a pager asks the window manager
    x_.pressLeft(10, 20);
    x_.releaseLeft(700, 700);
    // Everything the server did before now has been handed on when this returns.
    const std::uint64_t marker = record->mark(std::chrono::milliseconds(2000));
    ASSERT_NE(marker, 0u);

    const std::lock_guard lock(mutex);
    EXPECT_EQ(kindsOf(events),
              (std::vector<Kind>{Kind::ButtonPress, Kind::ButtonRelease, Kind::KeyPress,
                                 Kind::CloseRequest, Kind::ButtonPress, Kind::ButtonRelease,
                                 Kind::Marker}));
    EXPECT_EQ(std::make_pair(int(events[0].rootX), int(events[0].rootY)), std::make_pair(321, 654));
    EXPECT_EQ(std::make_pair(int(events[4].rootX), int(events[4].rootY)), std::make_pair(10, 20));
    EXPECT_EQ(events[3].target, 0x123456u);
    EXPECT_EQ(events[6].marker, marker);
    // One clock for all of it: the server's, never going back.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_LE(std::int32_t(events[i - 1].time - events[i].time), 0) << i;
    }
}

TEST_F(InputSources, XInputReportsInputInOrderAndWhereThePointerIsAtAPress) {
    desktop::qt::QtRunLoop loop;
    desktop::x11::Connection connection(loop, {});
    ASSERT_TRUE(connection.isConnected());
    std::vector<StreamEvent> events;
    auto input = desktop::x11::XInputRawInput::start(
        connection, [&](const StreamEvent& event) { events.push_back(event); });
    ASSERT_TRUE(input);
    connection.startWatching();

    x_.clickLeft(400, 300);
    x_.pressKey("F4");

    const Deadline deadline;
    while (events.size() < 3 && !deadline.passed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, deadline.remainingMs());
    }
    ASSERT_EQ(kindsOf(events),
              (std::vector<Kind>{Kind::ButtonPress, Kind::ButtonRelease, Kind::KeyPress}));
    EXPECT_EQ(std::make_pair(int(events[0].rootX), int(events[0].rootY)), std::make_pair(400, 300));
}

}  // namespace
}  // namespace wl::test
