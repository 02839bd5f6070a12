// The main thread's run loop on Qt's event loop: FIFO main queue across threads, never re-entrant;
// timers the loop holds; sources; file-descriptor watches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "RunEventsUntil.h"
#include "platform/desktop/qt/QtRunLoop.h"

namespace wl::desktop::qt {
namespace {

using test::runUntil;

class RunLoopTest : public ::testing::Test {
protected:
    QtRunLoop loop;
};

TEST_F(RunLoopTest, MainQueueRunsInOrderInALaterTurnAndNeverInsideTheCaller) {
    std::vector<int> order;
    bool insideCaller = true;
    loop.dispatchAsync([&] {
        order.push_back(1);
        // Queued from inside work: after everything queued before it.
        loop.dispatchAsync([&] { order.push_back(4); });
        EXPECT_FALSE(insideCaller);
    });
    loop.dispatchAsync([&] { order.push_back(2); });
    loop.dispatchAsync([&] { order.push_back(3); });
    insideCaller = false;
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(runUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// A long queue of work (a thousand rows receiving their icons) lets the event loop in between, so
// input is answered meanwhile; the work still runs in the order queued.
TEST_F(RunLoopTest, ALongQueueYieldsToTheEventLoopAndKeepsItsOrder) {
    constexpr int kItems = 40;
    std::vector<int> order;
    int ranBeforeOtherEvent = -1;
    for (int i = 0; i < kItems; ++i) {
        loop.dispatchAsync([&, i] {
            order.push_back(i);
            // Each item is busy for a millisecond: the queue takes far longer than one turn.
            QElapsedTimer busy;
            busy.start();
            while (busy.nsecsElapsed() < 1'000'000) {
            }
        });
    }
    // An event from outside the queue, as a click is.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ranBeforeOtherEvent = static_cast<int>(order.size()); },
        Qt::QueuedConnection);
    ASSERT_TRUE(runUntil([&] { return order.size() == kItems && ranBeforeOtherEvent >= 0; }));
    EXPECT_LT(ranBeforeOtherEvent, kItems) << "the event waited for the whole queue";
    for (int i = 0; i < kItems; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(RunLoopTest, WorkQueuedFromOtherThreadsKeepsEachThreadsOrderAndRunsOnTheMainThread) {
    constexpr int kPerThread = 500;
    std::vector<std::pair<int, int>> seen;
    std::atomic<bool> offMainThread{false};
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                loop.dispatchAsync([&, t, i] {
                    offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
                    seen.emplace_back(t, i);
                });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3 * kPerThread; }));
    EXPECT_FALSE(offMainThread);
    int next[3] = {0, 0, 0};
    for (const auto& [t, i] : seen) {
        EXPECT_EQ(i, next[t]++);
    }
}

TEST_F(RunLoopTest, TimersFireUntilInvalidatedEvenWhenTheirHandleIsDropped) {
    int once = 0;
    int repeating = 0;
    int cancelled = 0;
    std::shared_ptr<platform::Timer> onceTimer =
        loop.scheduleTimer(0.01, platform::TimerRepeat::Once, [&](platform::Timer&) { ++once; });
    // Dropped at once: the loop keeps it; it stops itself on its third tick.
    loop.scheduleTimer(0.01, platform::TimerRepeat::Repeating, [&](platform::Timer& timer) {
        if (++repeating == 3) {
            timer.invalidate();
            timer.invalidate();  // twice is harmless
        }
    });
    loop.scheduleTimer(0.01, platform::TimerRepeat::Once, [&](platform::Timer&) { ++cancelled; })
        ->invalidate();
    EXPECT_EQ(loop.activeTimerCount(), 2u);

    ASSERT_TRUE(runUntil([&] { return repeating == 3 && once == 1; }));
    // Let a few more ticks' worth of events pass through the loop.
    int laterTicks = 0;
    loop.scheduleTimer(0.05, platform::TimerRepeat::Once, [&](platform::Timer&) { ++laterTicks; });
    ASSERT_TRUE(runUntil([&] { return laterTicks == 1; }));
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(onceTimer->isValid());
    EXPECT_EQ(loop.activeTimerCount(), 0u);
}

TEST_F(RunLoopTest, ATimerHandleMayOutliveTheLoop) {
    std::shared_ptr<platform::Timer> timer;
    {
        QtRunLoop shortLived;
        timer =
            shortLived.scheduleTimer(10, platform::TimerRepeat::Repeating, [](platform::Timer&) {});
    }
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, SourcesAreOnTheLoopFromAddToRemove) {
    class Source : public platform::RunLoopSource {};
    auto source = std::make_shared<Source>();
    EXPECT_FALSE(loop.isOnRunLoop(*source));
    loop.addSource(source);
    loop.addSource(source);
    EXPECT_TRUE(loop.isOnRunLoop(*source));
    EXPECT_EQ(loop.sourceCount(), 1u);
    loop.removeSource(source);
    loop.removeSource(source);
    EXPECT_FALSE(loop.isOnRunLoop(*source));
}

TEST_F(RunLoopTest, AWatchedDescriptorCallsBackUntilItsWatchIsCancelledFromInside) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int calls = 0;
    platform::Subscription watch;
    watch = loop.watchReadable(fds[0], [&] {
        ++calls;
        watch.cancel();  // the data stays unread: an uncancelled watch would fire again
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    bool drained = false;
    loop.dispatchAsync([&] { drained = true; });
    ASSERT_TRUE(runUntil([&] { return drained; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loop.watchReadable(-1, [] {}).isActive());
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace wl::desktop::qt
