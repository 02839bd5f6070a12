#include "support/LeftoverProcesses.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wl::test {

namespace {

bool runsWithHome(const std::filesystem::path& process, const std::string& homeEntry) {
    std::ifstream file(process / "environ", std::ios::binary);
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        if (entry == homeEntry) {
            return true;
        }
    }
    return false;
}

// pidfds of the processes found, so that a number reused meanwhile is never signalled.
std::vector<int> processesWithHome(const std::filesystem::path& home) {
    const std::string homeEntry = "HOME=" + home.string();
    const pid_t self = ::getpid();
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (pid == self) {
            continue;
        }
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            continue;  // already gone
        }
        if (runsWithHome(entry.path(), homeEntry)) {
            found.push_back(pidfd);
        } else {
            ::close(pidfd);
        }
    }
    return found;
}

void signal(int pidfd, int number) {
    ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0);
}

// A pidfd turns readable when its process has ended, reaped or not.
bool ended(int pidfd, int timeoutMs) {
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

void endProcessesOfHome(const std::filesystem::path& home, const Deadline& deadline) {
    const std::vector<int> processes = processesWithHome(home);
    for (const int pidfd : processes) {
        signal(pidfd, SIGTERM);
    }
    for (const int pidfd : processes) {
        if (!ended(pidfd, deadline.remainingMs())) {
            signal(pidfd, SIGKILL);
        }
        ::close(pidfd);
    }
}

}  // namespace wl::test
