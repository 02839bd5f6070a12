#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/desktop/app/LinesOutBeforeWaiting.h"
#include "platform/desktop/app/StdoutOutput.h"

namespace wl::desktop::app {
namespace {

// The output's stream is the write end of a pipe; the test reads what has reached the other end.
class PipedOutput : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        readEnd_ = fds[0];
        ASSERT_EQ(::fcntl(readEnd_, F_SETFL, O_NONBLOCK), 0);
        stream_ = ::fdopen(fds[1], "w");
        ASSERT_NE(stream_, nullptr);
    }
    void TearDown() override {
        std::fclose(stream_);
        ::close(readEnd_);
    }

    // Everything written to the pipe so far.
    std::string arrived() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
            if (n <= 0) {
                return received_;
            }
            received_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int readEnd_ = -1;
    std::FILE* stream_ = nullptr;
    std::string received_;
};

TEST_F(PipedOutput, LinesGoOutAtOnceUntilTheThreadHoldsThem) {
    StdoutOutput output(stream_);
    output.writeLine("first");
    EXPECT_EQ(arrived(), "first\n");

    output.holdLinesOfThisThread();
    output.writeLine("second");
    output.writeLine("third");
    EXPECT_EQ(arrived(), "first\n") << "held lines went out before the flush";
    output.flush();
    EXPECT_EQ(arrived(), "first\nsecond\nthird\n");
}

// A line of another thread takes the held ones with it, so the order across threads is the order
// in which they were written; the last line does the same, and nothing comes after it.
TEST_F(PipedOutput, HeldLinesKeepTheirPlaceBeforeOtherThreadsAndTheLastLine) {
    StdoutOutput output(stream_);
    output.holdLinesOfThisThread();
    output.writeLine("main 1");
    std::thread([&output] { output.writeLine("worker"); }).join();
    EXPECT_EQ(arrived(), "main 1\nworker\n");

    output.writeLine("main 2");
    output.writeLastLine("Quitting on SIGTERM");
    std::thread([&output] { output.writeLine("worker after the end"); }).join();
    output.writeLine("main after the end");
    output.flush();
    EXPECT_EQ(arrived(), "main 1\nworker\nmain 2\nQuitting on SIGTERM\n");
}

TEST_F(PipedOutput, HeldLinesGoOutWhenTheOutputEnds) {
    {
        StdoutOutput output(stream_);
        output.holdLinesOfThisThread();
        output.writeLine("held");
    }
    EXPECT_EQ(arrived(), "held\n");
}

// A reader that waits for a line written during a turn of the event loop gets it before the loop
// waits: the test's own loop only goes on when the line has reached the pipe.
TEST_F(PipedOutput, ALineWrittenInALoopTurnIsOutBeforeTheLoopWaits) {
    StdoutOutput output(stream_);
    const LinesOutBeforeWaiting linesOut(output);
    QSocketNotifier readable(readEnd_, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(0, [&output] {
        output.writeLine("Observing close button for app 'One'");
        output.writeLine("Observing close button for app 'Two'");
    });
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the lines were still held while the loop waited";
    EXPECT_EQ(arrived(),
              "Observing close button for app 'One'\nObserving close button for app 'Two'\n");
}

}  // namespace
}  // namespace wl::desktop::app
