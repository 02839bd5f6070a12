#pragma once

#include <QMetaObject>
#include <mutex>
#include <thread>

#include "platform/Output.h"

namespace wl::desktop::app {

// Diagnostic lines on standard output, each written whole, so that lines from two threads never
// interleave. Lines the main thread writes reach the stream before its event loop next waits: a
// rebuild writes one line per application, and one write for all of them spares a system call
// (and a wakeup of the reader) per line. Lines from other threads are flushed at once. Construct
// it on the main thread, with the Qt application alive.
class StdoutOutput final : public platform::Output {
public:
    StdoutOutput();
    ~StdoutOutput() override;
    StdoutOutput(const StdoutOutput&) = delete;
    StdoutOutput& operator=(const StdoutOutput&) = delete;

    void writeLine(std::string_view line) override;

private:
    void flushPending();

    std::mutex mutex_;
    const std::thread::id mainThread_;
    QMetaObject::Connection beforeWaiting_;
    bool pending_ = false;
};

}  // namespace wl::desktop::app
