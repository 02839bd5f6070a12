#include "platform/desktop/app/StdoutOutput.h"

#include <cstdio>

namespace wl::desktop::app {

void StdoutOutput::writeLine(std::string_view line) {
    const std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace wl::desktop::app
