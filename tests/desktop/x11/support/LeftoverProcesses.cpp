#include "support/LeftoverProcesses.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/x11/Pidfd.h"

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

using desktop::x11::Pidfd;

// Held by pidfd, so that a number reused meanwhile is never signalled.
std::vector<Pidfd> processesWithHome(const std::filesystem::path& home) {
    const std::string homeEntry = "HOME=" + home.string();
    const pid_t self = ::getpid();
    std::vector<Pidfd> found;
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
        // Opened before the environment is read: a process already gone is skipped.
        if (auto process = Pidfd::open(pid); process && runsWithHome(entry.path(), homeEntry)) {
            found.push_back(std::move(*process));
        }
    }
    return found;
}

// A pidfd turns readable when its process has ended, reaped or not.
bool ended(const Pidfd& process, int timeoutMs) {
    pollfd p{process.fd(), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

void endProcessesOfHome(const std::filesystem::path& home, const Deadline& deadline) {
    const std::vector<Pidfd> processes = processesWithHome(home);
    for (const Pidfd& process : processes) {
        process.sendSignal(SIGTERM);
    }
    for (const Pidfd& process : processes) {
        if (!ended(process, deadline.remainingMs())) {
            process.sendSignal(SIGKILL);
        }
    }
}

}  // namespace wl::test
