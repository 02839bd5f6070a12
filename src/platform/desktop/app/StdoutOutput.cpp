#include "platform/desktop/app/StdoutOutput.h"

#include <string>
#include <utility>

namespace wl::desktop::app {

StdoutOutput::StdoutOutput(std::FILE* stream) : stream_(stream) {}

StdoutOutput::~StdoutOutput() {
    flush();
}

void StdoutOutput::writeLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (ended_) {
        return;
    }
    // One call per line: a buffer that fills up is written out between lines' parts, never
    // between two threads' lines, as the lock is held.
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line).push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stream_);
    if (holding_ && std::this_thread::get_id() == holdingThread_) {
        linesHeld_ = true;
    } else {
        std::fflush(stream_);
        linesHeld_ = false;
    }
}

void StdoutOutput::writeLastLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (!std::exchange(ended_, true)) {
        std::fwrite(line.data(), 1, line.size(), stream_);
        std::fputc('\n', stream_);
    }
    std::fflush(stream_);
    linesHeld_ = false;
}

void StdoutOutput::holdLinesOfThisThread() {
    const std::lock_guard lock(mutex_);
    holdingThread_ = std::this_thread::get_id();
    holding_ = true;
}

void StdoutOutput::flush() {
    const std::lock_guard lock(mutex_);
    if (std::exchange(linesHeld_, false)) {
        std::fflush(stream_);
    }
}

}  // namespace wl::desktop::app
