/*
 * Pins down the behaviour of the simulated desktop that the controller tests rely on. Work, timers
 * and accessibility events wait until the test drains the queue with runUntilIdle() or moves the
 * clock with advance(), so each case first causes something, checks that nothing has happened yet,
 * and then lets it run. Further cases cover injected failures, window listing, running
 * applications, stored defaults, files, remote values, the status bar and trust. Most cases build
 * their own SimDesktop, and the observer cases share a fixture that registers for one close
 * button.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"

namespace {

using wl::platform::AttributeValue;
using wl::platform::AXError;
using wl::platform::AXValue;
using wl::platform::ElementRef;
using wl::platform::Point;
using wl::platform::Rect;
using wl::platform::Size;
using wl::platform::Timer;
using wl::platform::TimerRepeat;
using namespace wl::sim;

// "a" queues "c" while it runs, by which time "b" is already waiting, so the order is a, b, c. The
// nested drain returns without running anything, which is why "a end" directly follows "a begin".
TEST(SimMainQueue, RunsInOrderAndNeverInsideTheWorkThatQueued) {
    SimDesktop sim;
    std::vector<std::string> trace;
    auto& loop = sim.runLoop();
    loop.dispatchAsync([&] {
        trace.push_back("a begin");
        loop.dispatchAsync([&] { trace.push_back("c"); });
        sim.runUntilIdle();  // a nested drain must not run "c" here
        trace.push_back("a end");
    });
    loop.dispatchAsync([&] { trace.push_back("b"); });
    EXPECT_TRUE(trace.empty()) << "queued work never runs in the caller's turn";
    // Only "a" and "b" count here; "c" is queued once "a" runs.
    EXPECT_EQ(sim.pendingMainQueueWork(), 2u);
    sim.runUntilIdle();
    EXPECT_EQ(trace, (std::vector<std::string>{"a begin", "a end", "b", "c"}));
    EXPECT_EQ(sim.pendingMainQueueWork(), 0u);
}

TEST(SimMainQueue, AcceptsWorkFromOtherThreads) {
    SimDesktop sim;
    std::atomic<int> ran = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 100; ++j) {
                sim.runLoop().dispatchAsync([&] { ++ran; });
            }
        });
    }
    // Joining first means that the 4 x 100 items are all queued before the drain, so a lost one
    // would show as a total below 400.
    for (auto& thread : threads) {
        thread.join();
    }
    sim.runUntilIdle();
    EXPECT_EQ(ran, 400);
}

// Both timers at 1.0 are due together and run in the order they were scheduled. The queue is
// drained after each one, so "one's work" comes before "one-bis".
TEST(SimTimers, FireInTimeOrderWithTiesInSchedulingOrderAndDrainBetween) {
    SimDesktop sim;
    std::vector<std::string> trace;
    auto& loop = sim.runLoop();
    // Records the clock inside the callback: it reads 2 although advance() goes on to 5, because
    // the clock stops at each due time. std::to_string prints six decimals.
    loop.scheduleTimer(2.0, TimerRepeat::Once,
                       [&](Timer&) { trace.push_back("two@" + std::to_string(sim.now())); });
    loop.scheduleTimer(1.0, TimerRepeat::Once, [&](Timer&) {
        trace.push_back("one");
        loop.dispatchAsync([&] { trace.push_back("one's work"); });
    });
    loop.scheduleTimer(1.0, TimerRepeat::Once, [&](Timer&) { trace.push_back("one-bis"); });
    sim.advance(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"one", "one's work", "one-bis", "two@2.000000"}));
    EXPECT_EQ(sim.now(), 5);
    EXPECT_EQ(sim.activeTimerCount(), 0u) << "one-shot timers are done after firing";
}

TEST(SimTimers, RepeatingTimerTicksUntilItInvalidatesItselfAndNewTimersStartFromNow) {
    SimDesktop sim;
    auto& loop = sim.runLoop();
    std::vector<double> ticks;
    std::vector<double> nested;
    // The handle is kept to check at the end that invalidating from inside the callback is visible
    // outside it.
    auto timer = loop.scheduleTimer(1.0, TimerRepeat::Repeating, [&](Timer& self) {
        ticks.push_back(sim.now());
        if (ticks.size() == 1) {
            // Scheduled during the tick at 1, so it is due at 1 + 0.5 = 1.5, within the same
            // advance().
            loop.scheduleTimer(0.5, TimerRepeat::Once,
                               [&](Timer&) { nested.push_back(sim.now()); });
        }
        // The third tick ends the timer, so the remaining time up to 10 adds no more entries.
        if (ticks.size() == 3) {
            self.invalidate();
        }
    });
    sim.advance(10);
    EXPECT_EQ(ticks, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(nested, (std::vector<double>{1.5}));
    EXPECT_FALSE(timer->isValid());
}

// Ticks fall due at 1 and 2 while the menu is open, but closing it at 2.5 delivers just one. The
// next tick comes at 3, not at 3.5, because a late delivery does not shift the schedule.
TEST(SimTimers, WaitWhileTheMenuIsOpenButQueueAndSourcesDoNot) {
    SimDesktop sim;
    auto& loop = sim.runLoop();
    std::vector<double> ticks;
    loop.scheduleTimer(1.0, TimerRepeat::Repeating, [&](Timer&) { ticks.push_back(sim.now()); });
    bool queued = false;
    sim.setMenuTracking(MenuTracking::Open);
    loop.dispatchAsync([&] { queued = true; });
    sim.advance(2.5);
    EXPECT_TRUE(queued);
    EXPECT_TRUE(ticks.empty());
    sim.setMenuTracking(MenuTracking::Closed);  // fires once, late, at the close
    EXPECT_EQ(ticks, (std::vector<double>{2.5}));
    sim.advance(1.0);  // then keeps its original schedule
    EXPECT_EQ(ticks, (std::vector<double>{2.5, 3}));
}

// A small desktop with one application, one window and an observer on its close button.
struct ObservedButton : ::testing::Test {
    // Static because the observer callback is a plain function that cannot reach the fixture. That
    // also makes it outlive each test, so SetUp() has to clear it.
    static inline std::vector<std::pair<void*, std::string>> calls;
    // When set, names the shared pointer that the callback resets; null leaves the observer alone.
    static inline std::shared_ptr<wl::platform::Observer>* dropOnCallback = nullptr;

    static void callback(wl::platform::Observer&, const ElementRef&, std::string_view notification,
                         void* context) {
        calls.emplace_back(context, std::string(notification));
        if (dropOnCallback) {
            dropOnCallback->reset();  // the observer must stay alive until the callback returns
        }
    }

    // Walks from the application element to its one window and on to the close button, then
    // registers for value changes there. A failed ASSERT here makes GoogleTest skip the test body,
    // so the tests can count on a valid button and observer.
    void SetUp() override {
        calls.clear();
        dropOnCallback = nullptr;
        pid = sim.launchApplication("Editor");
        window = sim.addWindow(pid, Rect{{10, 20}, {14, 16}}, Size{400, 300});
        auto& ax = sim.accessibility();
        std::vector<ElementRef> windows;
        ASSERT_EQ(
            ax.copyAttributeValues(ax.createApplicationElement(pid), "AXWindows", 0, 10, windows),
            AXError::Success);
        ASSERT_EQ(windows.size(), 1u);
        AttributeValue value;
        ASSERT_EQ(ax.copyAttributeValue(windows[0], "AXCloseButton", value), AXError::Success);
        button = std::get<ElementRef>(value);
        ASSERT_EQ(ax.createObserver(pid, &callback, observer), AXError::Success);
        // The fixture's own member serves as the context, so its address stays valid as long as
        // the observer does.
        ASSERT_EQ(observer->addNotification(button, "AXValueChanged", &context), AXError::Success);
        // Events are delivered through this source; while it is off the run loop the callback
        // stays silent.
        sim.runLoop().addSource(observer->runLoopSource());
    }

    // Declared before the observer and the button, so it is destroyed after them and they never
    // outlive their desktop.
    SimDesktop sim;
    Pid pid = 0;
    WindowId window = 0;
    ElementRef button;
    std::shared_ptr<wl::platform::Observer> observer;
    int context = 0;
};

TEST_F(ObservedButton, ReadsTheButtonGeometryAndOwner) {
    auto& ax = sim.accessibility();
    AttributeValue position;
    AttributeValue size;
    ASSERT_EQ(ax.copyAttributeValue(button, "AXPosition", position), AXError::Success);
    ASSERT_EQ(ax.copyAttributeValue(button, "AXSize", size), AXError::Success);
    Point origin;
    Size extent;
    // get() returns false when the value holds another kind of geometry, so its result is checked
    // as well as the call's.
    EXPECT_TRUE(std::get<AXValue>(position).get(origin));
    EXPECT_TRUE(std::get<AXValue>(size).get(extent));
    EXPECT_EQ(origin, (Point{10, 20}));
    EXPECT_EQ(extent, (Size{14, 16}));
    wl::platform::Pid owner = 0;
    EXPECT_EQ(ax.getPid(button, owner), AXError::Success);
    EXPECT_EQ(owner, pid);
    // The one registration is the one made in SetUp().
    EXPECT_EQ(sim.registeredNotificationCount(), 1u);
}

TEST_F(ObservedButton, ValueChangeCallsBackOnTheNextDrainWithTheContext) {
    sim.closeButtonValueChanged(window);
    EXPECT_TRUE(calls.empty());
    sim.setMenuTracking(MenuTracking::Open);  // sources run in every mode
    sim.runUntilIdle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, &context);
    EXPECT_EQ(calls[0].second, "AXValueChanged");
}

TEST_F(ObservedButton, RemovedSourceDeliversNothingEvenWhenTheEventWasPending) {
    sim.closeButtonValueChanged(window);
    // The event is already pending here, so this shows that the source is looked at when events
    // are delivered, not when they arise.
    sim.runLoop().removeSource(observer->runLoopSource());
    sim.runUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(sim.sourcesOnRunLoop(), 0u);
}

TEST_F(ObservedButton, ObserverDroppedInsideItsCallbackStaysAliveUntilItReturns) {
    // The fixture holds the only reference the test owns, so the reset inside the callback would
    // otherwise destroy the observer while it is still running.
    dropOnCallback = &observer;
    sim.closeButtonValueChanged(window);
    sim.runUntilIdle();  // AddressSanitizer reports a use after free if not
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(observer, nullptr);
    // Dropping the observer also removes its registration.
    EXPECT_EQ(sim.registeredNotificationCount(), 0u);
}

// The kinds differ in how a reader notices them. Error gives a failing code, NoValue gives Success
// with an empty value, and WrongType gives Success with a value that refuses to convert. Code that
// checks only the return code would miss the last two.
TEST_F(ObservedButton, InjectedFailuresShowAsTheirKind) {
    auto& ax = sim.accessibility();
    AttributeValue value;
    sim.injectFailure(pid, AXCall::Position, FailureKind::Error);
    EXPECT_EQ(ax.copyAttributeValue(button, "AXPosition", value), AXError::Failure);
    // The value has to be empty after an error.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(value));

    sim.injectFailure(pid, AXCall::Position, FailureKind::NoValue);
    EXPECT_EQ(ax.copyAttributeValue(button, "AXPosition", value), AXError::Success);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(value));

    sim.injectFailure(pid, AXCall::Position, FailureKind::WrongType);
    EXPECT_EQ(ax.copyAttributeValue(button, "AXPosition", value), AXError::Success);
    Point point;
    EXPECT_FALSE(std::get<AXValue>(value).get(point));

    sim.clearFailure(pid, AXCall::Position);
    EXPECT_EQ(ax.copyAttributeValue(button, "AXPosition", value), AXError::Success);

    // Without a kind the call simply fails, and the out parameter stays null.
    sim.injectFailure(pid, AXCall::CreateObserver);
    std::shared_ptr<wl::platform::Observer> second;
    EXPECT_EQ(ax.createObserver(pid, &callback, second), AXError::Failure);
    EXPECT_EQ(second, nullptr);
    // Uses the observer from SetUp(), since creating a new one is still set to fail.
    sim.injectFailure(pid, AXCall::AddNotification);
    EXPECT_EQ(observer->addNotification(button, "AXValueChanged", nullptr), AXError::Failure);
}

TEST_F(ObservedButton, ElementsOfAQuitApplicationFailToRead) {
    sim.quitApplication(pid);
    auto& ax = sim.accessibility();
    AttributeValue value;
    // The element was obtained while the application ran; holding on to it does not keep it
    // readable.
    EXPECT_EQ(ax.copyAttributeValue(button, "AXPosition", value), AXError::Failure);
    std::vector<ElementRef> windows;
    EXPECT_EQ(ax.copyAttributeValues(ax.createApplicationElement(pid), "AXWindows", 0, 10, windows),
              AXError::Failure);
    std::shared_ptr<wl::platform::Observer> late;
    EXPECT_EQ(ax.createObserver(pid, &callback, late), AXError::Failure);
    // No application was ever launched with this id, which fails in the same way as one that has
    // quit.
    EXPECT_EQ(ax.createObserver(999, &callback, late), AXError::Failure);
}

// Windows of several applications, added interleaved and partly removed: each application lists
// only its own, in the order they were added, a page at a time.
TEST(SimWindows, ListTheOwnersWindowsInCreationOrderAPageAtATime) {
    SimDesktop sim;
    Pid editor = sim.launchApplication("Editor");
    Pid viewer = sim.launchApplication("Viewer");
    // The window width names the window.
    sim.addWindow(editor, Rect{}, Size{1, 1});
    sim.addWindow(viewer, Rect{}, Size{2, 1});
    // Taken from between the editor's other windows, so the list must close the gap: widths 1, 3,
    // 4, 6 become 1, 4, 6.
    WindowId removed = sim.addWindow(editor, Rect{}, Size{3, 1});
    sim.addWindow(editor, Rect{}, Size{4, 1});
    sim.addWindow(viewer, Rect{}, Size{5, 1});
    sim.addWindow(editor, Rect{}, Size{6, 1});
    sim.removeWindow(removed);
    sim.removeWindow(removed);  // a second removal finds nothing

    auto& ax = sim.accessibility();
    // Reads one page of an application's windows and returns their widths in order. It uses EXPECT
    // because ASSERT returns without a value, which does not compile in a lambda that returns one.
    auto widths = [&](Pid pid, std::int64_t index, std::int64_t maxCount) {
        std::vector<ElementRef> windows;
        EXPECT_EQ(ax.copyAttributeValues(ax.createApplicationElement(pid), "AXWindows", index,
                                         maxCount, windows),
                  AXError::Success);
        std::vector<double> named;
        for (const auto& window : windows) {
            AttributeValue value;
            Size size;
            EXPECT_EQ(ax.copyAttributeValue(window, "AXSize", value), AXError::Success);
            EXPECT_TRUE(std::get<AXValue>(value).get(size));
            named.push_back(size.width);
        }
        return named;
    };
    struct Case {
        Pid pid;
        std::int64_t index;
        std::int64_t maxCount;
        std::vector<double> expected;
    };
    // The index skips that many windows and maxCount limits the page, so index 1 with one window
    // gives just width 4. Index 3 is one past the editor's last window and gives an empty page
    // with Success, not an error, as does a maxCount of 0.
    const std::vector<Case> cases = {
        {editor, 0, 10, {1, 4, 6}}, {editor, 1, 1, {4}}, {editor, 2, 10, {6}},
        {editor, 3, 10, {}},        {editor, 0, 0, {}},  {viewer, 0, 10, {2, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widths(c.pid, c.index, c.maxCount), c.expected)
            << "pid " << c.pid << ", index " << c.index << ", max " << c.maxCount;
    }

    sim.quitApplication(viewer);
    EXPECT_EQ(widths(editor, 0, 10), (std::vector<double>{1, 4, 6}));
    // An application without windows also reads as Success with an empty list, unlike one that has
    // quit.
    Pid late = sim.launchApplication("Late");
    EXPECT_EQ(widths(late, 0, 10), std::vector<double>{});
}

// Several observers on one close button, one of them dropped: the others are called back in the
// order they were created.
TEST(SimObservers, CallBackInCreationOrderAndForgetDroppedObservers) {
    // Static so that the lambda can use it without a capture and still convert to a plain
    // callback. It is cleared because it would keep its entries if the test were repeated in one
    // process.
    static std::vector<int> order;
    order.clear();
    auto callback = [](wl::platform::Observer&, const ElementRef&, std::string_view,
                       void* context) { order.push_back(*static_cast<int*>(context)); };
    SimDesktop sim;
    Pid pid = sim.launchApplication("Editor");
    WindowId window = sim.addWindow(pid, Rect{{10, 20}, {14, 16}});
    auto& ax = sim.accessibility();
    std::vector<ElementRef> windows;
    ASSERT_EQ(ax.copyAttributeValues(ax.createApplicationElement(pid), "AXWindows", 0, 1, windows),
              AXError::Success);
    AttributeValue value;
    ASSERT_EQ(ax.copyAttributeValue(windows.at(0), "AXCloseButton", value), AXError::Success);
    ElementRef button = std::get<ElementRef>(value);

    // Each observer gets the address of its own number, so the vector must not grow once the
    // registrations are made.
    std::vector<int> contexts = {1, 2, 3, 4};
    std::vector<std::shared_ptr<wl::platform::Observer>> observers(contexts.size());
    for (std::size_t i = 0; i < contexts.size(); ++i) {
        ASSERT_EQ(ax.createObserver(pid, callback, observers[i]), AXError::Success);
        ASSERT_EQ(observers[i]->addNotification(button, "AXValueChanged", &contexts[i]),
                  AXError::Success);
        sim.runLoop().addSource(observers[i]->runLoopSource());
    }
    // Drops the second of four, which leaves three registrations and takes 2 out of the expected
    // order.
    observers[1].reset();
    EXPECT_EQ(sim.registeredNotificationCount(), 3u);
    sim.closeButtonValueChanged(window);
    sim.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST(SimWorkspace, TerminationIsRecordedAndTheApplicationQuitsWithANotificationLater) {
    SimDesktop sim;
    Pid first = sim.launchApplication("First");
    // An application may have no name, which is reported as nullopt and not as an empty string.
    Pid second = sim.launchApplication(std::nullopt);
    // Process ids count up from 100 in launch order.
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 101);
    std::vector<Pid> terminated;
    auto subscription = sim.workspace().addObserver(
        wl::platform::WorkspaceEvent::DidTerminateApplication,
        [&](const wl::platform::WorkspaceNotification& n) {
            // A notification without an application is recorded as -1, so it would show as a
            // mismatch and not pass unseen.
            terminated.push_back(n.application ? n.application->processIdentifier() : -1);
        });
    // These handles outlive the application's exit, which lets the second terminate() below be
    // tried on one that has quit.
    auto apps = sim.workspace().runningApplications();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[1]->localizedName(), std::nullopt);
    EXPECT_TRUE(apps[0]->terminate().delivered);
    // The request is on record at once, before the application has quit.
    EXPECT_EQ(sim.terminationRequests(), std::vector<Pid>{first});
    EXPECT_TRUE(sim.isRunning(first)) << "the application quits on a later turn";
    sim.runUntilIdle();
    EXPECT_FALSE(sim.isRunning(first));
    EXPECT_EQ(terminated, std::vector<Pid>{first});
    EXPECT_FALSE(apps[0]->terminate().delivered) << "an exited application cannot be asked";

    // After the cancel, quitting the second application adds nothing to the list.
    subscription.cancel();
    sim.quitApplication(second);
    sim.runUntilIdle();
    EXPECT_EQ(terminated, std::vector<Pid>{first});
}

TEST(SimWorkspace, PressesReachMonitorsQueuedAndOwnMenuPressesNever) {
    SimDesktop sim;
    std::vector<Point> presses;
    // The handle is kept until the end of the test so that the monitor stays installed while the
    // presses are delivered.
    auto monitor =
        sim.eventMonitor().addGlobalLeftMouseDownMonitor([&](Point p) { presses.push_back(p); });
    sim.press({5, 6});
    sim.pressOnOwnMenu({7, 8});
    EXPECT_TRUE(presses.empty());
    sim.runUntilIdle();
    EXPECT_EQ(presses, (std::vector<Point>{Point{5, 6}}));
}

// A stored value is not converted: the integer 1 does not read as true, and one integer in a list
// makes the whole list unreadable. A missing key gives the same answers as a mistyped one.
TEST(SimDefaults, TypedReadsRejectValuesOfAnotherType) {
    SimDesktop sim;
    auto& defaults = sim.defaults();
    sim.setDefault("flag", DefaultsValue{std::int64_t{1}});
    sim.setDefault("list", DefaultsValue{DefaultsArray{DefaultsValue{std::string("a")},
                                                       DefaultsValue{std::int64_t{1}}}});
    sim.setDefault("text", DefaultsValue{std::string("x")});
    EXPECT_FALSE(defaults.boolForKey("flag"));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.stringArrayForKey("list"), std::nullopt);
    EXPECT_EQ(defaults.stringArrayForKey("text"), std::nullopt);
    EXPECT_EQ(defaults.stringForKey("text"), "x");
    EXPECT_EQ(defaults.stringForKey("flag"), std::nullopt);
    // Writing replaces a value of another type, so both keys read back properly afterwards.
    defaults.setBool("flag", true);
    defaults.setStringArray("list", {"b"});
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.stringArrayForKey("list"), std::vector<std::string>{"b"});
    // Counts the two writes through the defaults interface; the three values planted with
    // setDefault are left out.
    EXPECT_EQ(sim.defaultsWriteCount(), 2);
}

TEST(SimFileListing, ListsARealFolderInByteOrderAndFailsWhenItIsGone) {
    std::filesystem::path folder;
    {
        SimDesktop sim;
        // Declared outside the block so that the path can still be checked once the desktop is
        // destroyed.
        folder = sim.applicationsFolder();
        sim.addInstalledEntry("b.app");
        sim.addInstalledEntry("B.app");
        sim.addInstalledEntry("a.app");
        std::ofstream(folder / "notes.txt") << "x";
        EXPECT_EQ(sim.fileListing().applicationsFolderPath(), folder.string());
        // Byte order puts capital "B" before small "a", and files that are not applications are
        // listed too.
        EXPECT_EQ(sim.fileListing().contentsOfApplicationsFolder(),
                  (std::vector<std::string>{"B.app", "a.app", "b.app", "notes.txt"}));
        std::filesystem::remove_all(folder);
        // A folder that cannot be read gives nullopt, which a caller can tell apart from an empty
        // list.
        EXPECT_EQ(sim.fileListing().contentsOfApplicationsFolder(), std::nullopt);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(SimRemoteConfig, FetchThenActivateMakesServedValuesCurrent) {
    // Runs the same steps with completions on a worker thread and on the main queue; the outcome
    // must not depend on which.
    for (auto thread : {CompletionThread::Worker, CompletionThread::Main}) {
        SimDesktop sim;
        sim.setRemoteCompletionThread(thread);
        sim.setRemoteValue("config", R"({"v": 2})");
        sim.setRemoteValue("broken", "{");
        auto& remote = sim.remoteConfig();
        // Atomic because a completion may run on another thread than the test's.
        std::atomic<bool> fetched = false;
        std::atomic<bool> changed = false;
        remote.fetch([&](wl::platform::RemoteFetchStatus status, auto error) {
            fetched = status == wl::platform::RemoteFetchStatus::Success && !error;
            // Activation starts inside the fetch completion, so its own completion may still be
            // outstanding after the first wait. That is why the drain below is followed by a
            // second wait.
            remote.activate([&](bool didChange, auto) { changed = didChange; });
        });
        sim.waitForRemoteCompletions();
        sim.runUntilIdle();
        sim.waitForRemoteCompletions();
        EXPECT_TRUE(fetched);
        EXPECT_TRUE(changed);
        EXPECT_EQ(remote.jsonValue("config")["v"], 2);
        // Text that does not parse and a missing key both give a discarded JSON value and no
        // exception.
        EXPECT_TRUE(remote.jsonValue("broken").is_discarded());
        EXPECT_TRUE(remote.jsonValue("absent").is_discarded());
        EXPECT_EQ(remote.stringValue("absent"), "");
    }
}

TEST(SimRemoteConfig, DelayedFailureCompletesWhenTheClockPassesTheDelay) {
    SimDesktop sim;
    sim.setRemoteCompletionThread(CompletionThread::Main);
    sim.setRemoteFetchFailure("offline");
    sim.setRemoteFetchDelay(3);
    std::optional<std::string> error;
    bool done = false;
    sim.remoteConfig().fetch([&](auto status, std::optional<wl::platform::RemoteError> e) {
        done = status == wl::platform::RemoteFetchStatus::Failure;
        error = e ? std::optional(e->localizedDescription) : std::nullopt;
    });
    // An open menu holds timers back, but not this completion, which is still delivered on time.
    sim.setMenuTracking(MenuTracking::Open);
    sim.advance(2.9);
    EXPECT_FALSE(done);
    // Brings the clock from 2.9 to exactly 3, the delay set above, which is already enough.
    sim.advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(error, "offline");
}

TEST(SimStatusBar, RecordsIconsAndMenusAndDumpsTheMenuReadably) {
    SimDesktop sim;
    auto item = sim.statusBar().statusItemWithLength(-1);
    ASSERT_NE(item->button(), nullptr);
    item->button()->setImage(sim.images().imageNamed("enable"));
    // Clearing the image is recorded as well, as "(none)", so the history also shows when the icon
    // disappeared.
    item->button()->setImage(nullptr);
    EXPECT_EQ(sim.statusIconHistory(), (std::vector<std::string>{"enable", "(none)"}));
    EXPECT_EQ(sim.images().imageNamed("other"), nullptr);

    using namespace wl::platform::ui;
    auto menu = std::make_shared<MenuModel>();
    auto row = std::make_shared<MenuItem>();
    auto view = std::make_shared<View>(Rect{{0, 0}, {200, 24}});
    // The quotes and the control character test the dump: they must come out escaped, so that each
    // row stays on one readable line.
    auto label = std::make_shared<Label>(Rect{{10, 4}, {100, 16}}, "Enable \"x\"\x1b");
    label->enabled = false;
    auto toggle = std::make_shared<Switch>(Rect{{150, 1.5}, {40, 20}});
    toggle->state = ControlState::On;
    toggle->actionName = "toggleApp:";
    toggle->tag = 42;
    view->addSubview(label);
    view->addSubview(toggle);
    row->view = view;
    menu->addItem(row);
    menu->addItem(MenuItem::separator());
    auto quit = std::make_shared<MenuItem>();
    quit->title = "Quit";
    quit->actionName = "quitApp";
    quit->keyEquivalent = "q";
    menu->addItem(quit);
    item->setMenu(menu);
    EXPECT_EQ(sim.currentMenu(), menu);
    EXPECT_EQ(sim.globalSwitch(), toggle.get());
    EXPECT_EQ(sim.menuItemTitled("Quit"), quit.get());
    // The caller supplies how tags are written, so 42 appears as <42>. Whole coordinates print
    // without decimals while 1.5 keeps its own, and the row with an empty title is still listed.
    EXPECT_EQ(SimDesktop::dumpMenu(
                  *menu, [](std::int64_t tag) { return "<" + std::to_string(tag) + ">"; }),
              "item \"\"\n"
              "  view (0, 0, 200, 24)\n"
              "    label \"Enable \\\"x\\\"\\x1b\" (10, 4, 100, 16) disabled\n"
              "    switch on (150, 1.5, 40, 20) action=toggleApp: tag=<42>\n"
              "separator\n"
              "item \"Quit\" action=quitApp key=q\n");

    // Applies to the status item requested after it.
    sim.setStatusItemHasButton(false);
    EXPECT_EQ(sim.statusBar().statusItemWithLength(-1)->button(), nullptr);
}

TEST(SimTrust, ChangesAtTheNamedQuery) {
    SimDesktop sim;
    // The change takes effect at the second query itself: the first still answers false and the
    // second already answers true.
    sim.setTrustedAfterQueries(true, 2);
    auto& ax = sim.accessibility();
    EXPECT_FALSE(ax.isProcessTrusted());
    EXPECT_TRUE(ax.isProcessTrustedWithOptions(wl::platform::TrustPrompt::ShowPrompt));
    // Both kinds of query count towards the total, but only the one that asks for a prompt counts
    // as a prompt.
    EXPECT_EQ(sim.trustQueryCount(), 2);
    EXPECT_EQ(sim.trustPromptCount(), 1);
}

TEST(SimTextMeasure, CountsCodePoints) {
    SimDesktop sim;
    EXPECT_EQ(sim.textMeasure().widthOfString("", 13), 0);
    // Four letters and one invisible mark make five code points at 7 each, 35 in all. Counting
    // bytes would give 8, since the accented letter takes two and the mark three.
    EXPECT_EQ(sim.textMeasure().widthOfString("Café\u200e", 13), 5 * 7.0);
}

}  // namespace
