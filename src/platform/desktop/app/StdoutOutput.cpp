#include "platform/desktop/app/StdoutOutput.h"

#include <cstdio>
#include <utility>

namespace wl::desktop::app {

namespace {

void writeAndFlush(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void StdoutOutput::writeLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (!ended_) {
        writeAndFlush(line);
    }
}

void StdoutOutput::writeLastLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (!std::exchange(ended_, true)) {
        writeAndFlush(line);
    }
}

}  // namespace wl::desktop::app
