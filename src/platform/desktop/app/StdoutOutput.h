#pragma once

#include <mutex>

#include "platform/Output.h"

namespace wl::desktop::app {

// Diagnostic lines on standard output, each written whole and flushed at once, so that a reader
// on a pipe sees every line as it happens and lines from two threads never interleave.
class StdoutOutput final : public platform::Output {
public:
    void writeLine(std::string_view line) override;
    // Writes `line` as the last one: Wickerlane is ending, and what another thread still says on
    // its way out (a fetch cut short) is not written after it.
    void writeLastLine(std::string_view line);

private:
    std::mutex mutex_;
    bool ended_ = false;
};

}  // namespace wl::desktop::app
