/*
 * Gives a failed test's report the stacks of a program that hangs, by running gdb on it as a child
 * process, and ends such a program, gently first and then by force.
 */
#include "support/ThreadStacks.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "support/ChildProcess.h"

namespace wl::test {

std::string threadStacksOf(pid_t pid) {
    std::map<std::string, std::string> environment;
    if (const char* path = std::getenv("PATH")) {
        environment["PATH"] = path;
    }
    std::unique_ptr<ChildProcess> gdb;
    try {
        gdb = std::make_unique<ChildProcess>(
            std::vector<std::string>{"gdb", "-nx", "-batch", "-p", std::to_string(pid), "-ex",
                                     "thread apply all bt"},
            environment, ChildProcess::Stderr::Capture);
    } catch (const std::runtime_error& error) {
        return std::string("(no stacks: ") + error.what() + ")\n";
    }
    // Reads until the debugger's output ends, which it does when it has printed every stack.
    const Deadline deadline;
    // No line ever matches, so this drains stdout to its end; a debugger facing a full pipe could
    // not finish. The exit below shares the same deadline.
    gdb->waitForLine([](const std::string&) { return false; }, deadline);
    if (!gdb->waitForExit(deadline)) {
        gdb->kill(SIGKILL);
        return "(the debugger did not finish reading the stacks)\n";
    }
    std::string stacks;
    for (const auto& line : gdb->lines()) {
        stacks += line + "\n";
    }
    return stacks.empty() ? "(no stacks: " + gdb->capturedStderr() + ")\n" : stacks;
}

void endForReport(ChildProcess& process, std::ostream& report) {
    process.kill(SIGTERM);
    if (process.waitForExit()) {
        return;
    }
    // The stacks have to be read before SIGKILL, while there are still threads to show.
    report << "--- it did not end on SIGTERM; its threads:\n" << threadStacksOf(process.pid());
    process.kill(SIGKILL);
    process.waitForExit();
}

}  // namespace wl::test
