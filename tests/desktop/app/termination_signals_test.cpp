#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <vector>

#include "platform/desktop/app/TerminationSignals.h"
#include "platform/desktop/qt/QtRunLoop.h"

namespace wl::desktop::app {
namespace {

// Real signals to this process: each reaches the loop once, in order, and none ends the process.
TEST(TerminationSignals, EachSignalReachesTheLoopInsteadOfEndingTheProcess) {
    qt::QtRunLoop loop;
    TerminationSignals quitSignals;
    std::vector<int> received;
    const auto watch = quitSignals.watch(loop, [&received](int signal) {
        received.push_back(signal);
        if (received.size() == 3) {
            QCoreApplication::exit(0);
        }
    });
    // Raised before the loop runs: they wait in the pipe.
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ASSERT_EQ(::raise(signal), 0);
    }
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "not every signal reached the loop";
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
    EXPECT_EQ(TerminationSignals::nameOf(SIGHUP), "SIGHUP");
}

TEST(TerminationSignals, TheFormerHandlersComeBackAfterwards) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignals quitSignals;
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace wl::desktop::app
