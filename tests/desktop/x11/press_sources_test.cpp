// The two sources of global presses, in process against a private Xvfb. (Xvfb cannot run without
// RECORD but with XTEST, so the XInput fallback cannot be reached through build/wickerlane.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <optional>

#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/RecordPresses.h"
#include "platform/desktop/x11/XInputPresses.h"
#include "support/XDriver.h"
#include "support/XSession.h"

namespace wl::test {
namespace {

using desktop::x11::RecordPresses;

class PressSources : public ::testing::Test {
protected:
    PressSources() : session_(XSession::WindowManager::None), x_(session_.display()) {
        ::setenv("DISPLAY", session_.display().c_str(), 1);
    }

    XSession session_;
    XDriver x_;
};

TEST_F(PressSources, RecordHandsOnTheExactPositionBeforeCatchingUpReturns) {
    std::mutex mutex;
    std::vector<std::pair<int, int>> presses;
    auto record = RecordPresses::start([&](const RecordPresses::Press& press) {
        const std::lock_guard lock(mutex);
        presses.emplace_back(press.rootX, press.rootY);
    });
    ASSERT_TRUE(record);

    x_.clickLeft(321, 654);
    x_.pressLeft(10, 20);  // only presses count, each with where it happened
    x_.releaseLeft(700, 700);
    // Everything the server did before now has been handed on when this returns.
    ASSERT_TRUE(record->catchUp(std::chrono::milliseconds(2000)));

    const std::lock_guard lock(mutex);
    EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{321, 654}, {10, 20}}));
}

TEST_F(PressSources, XInputReportsWhereThePointerIsAtThePress) {
    static int argc = 1;
    static char name[] = "press_sources_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    desktop::qt::QtRunLoop loop;
    desktop::x11::Connection connection(loop, {});
    ASSERT_TRUE(connection.isConnected());
    std::optional<std::pair<int, int>> press;
    auto presses = desktop::x11::XInputPresses::start(
        connection, [&](std::int16_t x, std::int16_t y) { press.emplace(x, y); });
    ASSERT_TRUE(presses);
    connection.startWatching();

    x_.clickLeft(400, 300);

    const Deadline deadline;
    while (!press && !deadline.passed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, deadline.remainingMs());
    }
    EXPECT_EQ(press, std::make_pair(400, 300));
}

}  // namespace
}  // namespace wl::test
