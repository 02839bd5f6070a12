#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/Deadline.h"

namespace wl::test {

// How a child ended.
struct ExitStatus {
    bool exited = false;  // ran to its end (then `code`), else killed by `signal`
    int code = 0;
    int signal = 0;
};

// A child process with its stdin and stdout on pipes; stderr stays the test's own, or goes to a
// pipe of its own when asked. Its end is followed through a pidfd. Killed and reaped at destruction
// when still running.
class ChildProcess {
public:
    enum class Stderr { Inherit, Capture };
    ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> environment,
                 Stderr captureStderr = Stderr::Inherit, std::vector<int> keepOpen = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits for the next stdout line that satisfies `matches` (lines before it are kept in
    // `lines()`). None when the deadline passes or the output ends first.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& matches,
                                           const Deadline& deadline = Deadline());
    std::optional<std::string> waitForLine(const std::string& exact,
                                           const Deadline& deadline = Deadline());
    // Every stdout line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    // Reads what stdout holds now without waiting.
    void readAvailable();
    // Everything the child wrote to stderr until it ended (Stderr::Capture only), less the leak
    // checker's notices of a thread that ended while it looked. Waits at most the event timeout
    // for the pipe's end.
    std::string capturedStderr();

    void writeLine(const std::string& line);
    // Waits for the process to end; none when the deadline passed first.
    std::optional<ExitStatus> waitForExit(const Deadline& deadline = Deadline());
    // Whether it still runs, without waiting.
    bool isRunning();
    void kill(int signal);

private:
    bool readSome(int timeoutMs);
    void reap();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    std::size_t scanned_ = 0;
    bool outputEnded_ = false;
    std::optional<ExitStatus> status_;
};

}  // namespace wl::test
