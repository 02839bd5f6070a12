#include "platform/desktop/net/HttpGetProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/desktop/net/DescriptorIo.h"
#include "platform/desktop/net/HttpGetProtocol.h"

extern char** environ;

namespace wl::desktop::net {
namespace {

constexpr const char* kHelperName = "wickerlane-http-get";
// Room for the reply's tag and a description besides the largest body.
constexpr std::size_t kReplyOverhead = 64 * 1024;

std::filesystem::path runningExecutable() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path("/usr/bin/wickerlane") : executable;
}

HttpResponse failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) {
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended with status " + std::to_string(WEXITSTATUS(status)) + " without an answer";
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

}  // namespace

HttpGetProcess::HttpGetProcess(std::filesystem::path helper)
    : helper_(helper.empty() ? helperFor(runningExecutable()) : std::move(helper)) {}

std::filesystem::path HttpGetProcess::helperFor(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    const auto installed =
        (folder.parent_path() / "libexec/wickerlane" / kHelperName).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(installed, error)) {
        return installed;
    }
    const auto beside = folder / kHelperName;
    return std::filesystem::exists(beside, error) ? beside : installed;
}

pid_t HttpGetProcess::start(int input, int output, int& error) {
    std::string program = helper_.string();
    char* const argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t child = 0;
    // Run directly, never through a shell, and told nothing in its arguments.
    error = posix_spawn(&child, helper_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

int HttpGetProcess::reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

HttpResponse HttpGetProcess::get(const std::string& url, const HttpLimits& limits) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return failure("Could not fetch " + url + ": " + std::strerror(errno));
    }
    Fd reading(pipe[0]);
    Fd writing(pipe[1]);
    // A socket rather than a pipe: writing to a helper that already ended must fail with EPIPE,
    // not raise SIGPIPE in this process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe) != 0) {
        return failure("Could not fetch " + url + ": " + std::strerror(errno));
    }
    Fd requestReading(pipe[0]);
    Fd requestWriting(pipe[1]);
    const std::string request = requestText(url, limits);
    if (request.size() > kMaxRequestBytes) {
        return failure("Could not fetch " + url + ": the address is too long");
    }
    pid_t child = 0;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) {
            return failure("Cancelled");
        }
        int error = 0;
        child = start(requestReading.get(), writing.get(), error);
        if (child == 0) {
            return failure("Could not fetch " + url + ": cannot run " + helper_.string() + ": " +
                           std::strerror(error));
        }
        child_ = child;
    }
    writing.reset();  // the helper holds the only writing end now: its end is the reply's end
    requestReading.reset();
    // A helper that ends early leaves nobody to read: its end then shows as its status below.
    writeAll(requestWriting.get(), request, Descriptor::Socket);
    requestWriting.reset();
    std::string output;
    // A failed read ends the answer like the helper's end does: what came is judged below.
    const bool whole = readToEnd(reading.get(), limits.maxBodyBytes + kReplyOverhead, output) !=
                       ReadOutcome::TooLarge;
    int status = 0;
    bool cancelled = false;
    {
        // The helper is reaped under the lock, so cancel() never signals a process id that was
        // handed out again.
        std::lock_guard lock(mutex_);
        if (!whole) {
            ::kill(child, SIGKILL);
        }
        status = reap(child);
        child_ = 0;
        cancelled = cancelled_;
    }
    if (cancelled) {
        return failure("Cancelled");
    }
    if (!whole) {
        return failure("The response from " + url + " is larger than " +
                       std::to_string(limits.maxBodyBytes) + " bytes");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return failure("Could not fetch " + url + ": " + helper_.filename().string() + " " +
                       howItEnded(status));
    }
    if (auto reply = parseReply(std::move(output))) {
        return std::move(*reply);
    }
    return failure("Could not fetch " + url + ": " + helper_.filename().string() +
                   " gave no answer");
}

void HttpGetProcess::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (child_ != 0) {
        ::kill(child_, SIGKILL);
    }
}

}  // namespace wl::desktop::net
