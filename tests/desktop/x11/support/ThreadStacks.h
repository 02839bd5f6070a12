#pragma once

#include <sys/types.h>

#include <string>

namespace wl::test {

// Every thread's call stack of the running process `pid`, as the debugger prints them, for the
// output of a test whose program stopped answering. A line saying why when they cannot be read.
std::string threadStacksOf(pid_t pid);

}  // namespace wl::test
