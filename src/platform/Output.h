#pragma once

#include <string_view>

namespace wl::platform {

// Diagnostic lines on standard output.
class Output {
public:
    virtual ~Output() = default;
    // Writes `line` and a newline, flushed. Callable from any thread; lines never interleave.
    // The caller has already made the text safe to print.
    virtual void writeLine(std::string_view line) = 0;
};

}  // namespace wl::platform
