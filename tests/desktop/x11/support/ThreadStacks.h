#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>

namespace wl::test {

class ChildProcess;

// Every thread's call stack of the running process `pid`, as the debugger prints them, for the
// output of a test whose program stopped answering. A line saying why when they cannot be read.
std::string threadStacksOf(pid_t pid);

// Ends `process` with SIGTERM for a failed test's report, so that its stderr can be read to the
// end. One that does not end within the event timeout has its threads' stacks written to
// `report` (what it was doing is worth more than waiting longer) and is killed.
void endForReport(ChildProcess& process, std::ostream& report);

}  // namespace wl::test
