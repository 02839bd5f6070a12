#pragma once

#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/Output.h"

namespace wl::desktop::app {

// Diagnostic lines on standard output, each written whole, so that lines from two threads never
// interleave. A line goes out at once, except that the main thread's lines can be held while its
// loop is busy (`holdLinesOfThisThread`) and go out together in one write when the loop is about
// to wait (`flush`): a rebuild that observes fifty applications writes fifty lines, and a reader on
// a pipe still has every one of them before Wickerlane waits for anything. A line from any other
// thread takes the held ones with it, so the order of lines across threads stays as written.
class StdoutOutput final : public platform::Output {
public:
    // Writes to `stream`, which must outlive this object (a pipe in tests).
    explicit StdoutOutput(std::FILE* stream = stdout);
    ~StdoutOutput() override;
    StdoutOutput(const StdoutOutput&) = delete;
    StdoutOutput& operator=(const StdoutOutput&) = delete;

    void writeLine(std::string_view line) override;
    // Writes `line` as the last one, with any held before it: Wickerlane is ending, and what
    // another thread still says on its way out (a fetch cut short) is not written after it.
    void writeLastLine(std::string_view line);

    // From now on, lines written on the calling thread wait for `flush` (or a line from another
    // thread, or the end).
    void holdLinesOfThisThread();
    // Writes the held lines, if any.
    void flush();

private:
    std::FILE* stream_;
    std::mutex mutex_;
    std::thread::id holdingThread_;
    bool holding_ = false;
    bool linesHeld_ = false;
    bool ended_ = false;
};

}  // namespace wl::desktop::app
