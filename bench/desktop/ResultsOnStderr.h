#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace wl::bench {

// A desktop benchmark runs Wickerlane in its own process, whose lines go to standard output:
// standard output is sent to /dev/null, and `reporter` writes the results to standard error.
inline void reportOnStderrOnly(benchmark::ConsoleReporter& reporter) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
}

}  // namespace wl::bench
