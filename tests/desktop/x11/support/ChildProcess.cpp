/*
 * Runs a program with pipes on its standard streams and lets a test wait, up to a deadline, for a
 * line of its output or for its end. Output is read only while a call asks for it: readSome()
 * moves bytes from the pipe through pending_ into lines_, and waitForLine() searches those from
 * scanned_ on. The process is watched and signalled through a pidfd, and reap() stores its exit
 * status once, after which status_ answers for it.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace wl::test {

namespace {

// Close-on-exec keeps these ends out of other children: a copy of a write end held there would
// delay end of file. The copies dup2 makes for this child do not carry the flag.
void makePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::map<std::string, std::string> environment, Stderr captureStderr,
                           std::vector<int> keepOpen) {
    int in[2], out[2], err[2] = {-1, -1};
    makePipe(in);
    makePipe(out);
    if (captureStderr == Stderr::Capture) {
        makePipe(err);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (err[1] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    }
    for (const int fd : keepOpen) {
        posix_spawn_file_actions_adddup2(&actions, fd, fd);  // clears FD_CLOEXEC in the child
    }
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment) {
        envStrings.push_back(key + "=" + value);
    }
    // These arrays point into argv and envStrings, so neither may change before the spawn. The
    // child gets just the given environment and inherits nothing from the test's.
    std::vector<char*> args, env;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    // posix_spawnp returns the error number itself, which is why strerror gets its result below
    // and not errno.
    const int spawned = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // While the parent holds a write end, reading that pipe never reaches end of file.
    if (err[1] >= 0) {
        ::close(err[1]);
    }
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    // The child has not been waited for yet, so even if it has already ended its pid cannot belong
    // to another process.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    // A child that stops reading its input must not kill the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    // The kill comes first because reap() blocks until the child has ended.
    if (isRunning()) {
        kill(SIGKILL);
    }
    reap();
    for (const int fd : {pidfd_, stdin_, stdout_, stderr_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool ChildProcess::readSome(int timeoutMs) {
    // A pipe whose writers are gone always polls as ready, so without this check callers would
    // spin.
    if (outputEnded_) {
        return false;
    }
    pollfd p{stdout_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[65536];
    bool any = false;
    // Reads until the pipe is empty, which the non-blocking descriptor reports as -1, or ended,
    // which is 0. Only the latter sets outputEnded_.
    for (;;) {
        const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            any = true;
            continue;
        }
        if (n == 0) {
            outputEnded_ = true;
        }
        break;
    }
    // From "ab\ncd" the line "ab" is taken and "cd" stays until its newline comes. Text that never
    // gets a newline never becomes a line.
    for (std::size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
    }
    return any;
}

void ChildProcess::readAvailable() {
    while (readSome(0)) {
    }
}

std::optional<std::string> ChildProcess::waitForLine(
    const std::function<bool(const std::string&)>& matches, const Deadline& deadline) {
    for (;;) {
        // scanned_ outlasts the call, so lines passed over are not offered again: after A, B, C, a
        // wait for B leaves only C for the next one. Waits must follow the order of printing.
        for (; scanned_ < lines_.size(); ++scanned_) {
            if (matches(lines_[scanned_])) {
                return lines_[scanned_++];
            }
        }
        // Checked after the scan, so lines that arrived together with the end of output are still
        // matched.
        if (outputEnded_ || deadline.passed()) {
            return std::nullopt;
        }
        readSome(deadline.remainingMs());
    }
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& exact,
                                                     const Deadline& deadline) {
    return waitForLine([&exact](const std::string& line) { return line == exact; }, deadline);
}

namespace {

// The leak checker stops every thread at exit to read its registers. One that is just ending
// (Qt's threads are detached, so the toolkit's wait for them returns before they are gone) cannot
// be read, and the checker says so and goes on. That is no fault of the program.
std::string withoutVanishedThreadNotices(const std::string& text) {
    static const std::regex notice(R"(==\d+==Unable to get registers from thread \d+\.\n)");
    return std::regex_replace(text, notice, "");
}

}  // namespace

std::string ChildProcess::capturedStderr() {
    std::string text;
    if (stderr_ < 0) {
        return text;
    }
    // A process it started may hold the pipe open after it ended: that one is not waited out.
    const Deadline deadline;
    char buffer[4096];
    // This pipe is a blocking one, so each read waits for poll first. The text is consumed: a
    // second call returns only what came since.
    for (pollfd p{stderr_, POLLIN, 0}; ::poll(&p, 1, deadline.remainingMs()) > 0;) {
        const ssize_t n = ::read(stderr_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return withoutVanishedThreadNotices(text);
}

void ChildProcess::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    // With SIGPIPE ignored, a child that closed its input shows up here as a failed write.
    if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to the child's input");
    }
}

std::optional<ExitStatus> ChildProcess::waitForExit(const Deadline& deadline) {
    if (status_) {
        return status_;
    }
    // A pidfd becomes readable when its process ends, so the reap() below does not block. On a
    // timeout the child is left running.
    pollfd p{pidfd_, POLLIN, 0};
    if (::poll(&p, 1, deadline.remainingMs()) <= 0) {
        return std::nullopt;
    }
    reap();
    return status_;
}

bool ChildProcess::isRunning() {
    if (status_ || pid_ <= 0) {
        return false;
    }
    pollfd p{pidfd_, POLLIN, 0};
    // Zero means not readable, hence still running. A child that has ended but is not yet reaped
    // counts as stopped.
    return ::poll(&p, 1, 0) == 0;
}

void ChildProcess::kill(int signal) {
    if (!status_ && pidfd_ >= 0) {
        ::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0);
    }
}

void ChildProcess::reap() {
    // A child can be waited for only once, so later calls keep the first status.
    if (status_ || pid_ <= 0) {
        return;
    }
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) == pid_) {
        ExitStatus status;
        // An exit with 3 gives exited true, code 3, signal 0; a death by SIGTERM gives exited
        // false, code 0, signal 15.
        status.exited = WIFEXITED(raw);
        status.code = status.exited ? WEXITSTATUS(raw) : 0;
        status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        status_ = status;
    }
}

}  // namespace wl::test
