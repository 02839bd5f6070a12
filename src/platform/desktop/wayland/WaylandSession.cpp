/*
 * Finds the compositor by asking the kernel who is at the other end of the Wayland socket.
 * gnomeShellCompositor chains the steps: the environment gives the socket path, a short connection
 * gives the peer's pid, and /proc gives the name to compare. A step that fails ends in nullopt.
 */
#include "platform/desktop/wayland/WaylandSession.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace wl::desktop::wayland {

namespace {

// Unset and empty variables both come back as an empty view; a view must not be built from null.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string processName(platform::Pid pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::optional<std::filesystem::path> waylandDisplaySocket() {
    const std::filesystem::path display(environment("WAYLAND_DISPLAY"));
    if (display.empty()) {
        return std::nullopt;
    }
    if (display.is_absolute()) {
        return display;
    }
    const std::string_view runtimeDir = environment("XDG_RUNTIME_DIR");
    if (runtimeDir.empty()) {
        return std::nullopt;
    }
    // With wayland-0 and /run/user/1000 this gives /run/user/1000/wayland-0.
    return std::filesystem::path(runtimeDir) / display;
}

std::optional<platform::Pid> compositorPid(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    // The terminating NUL must fit too: with Linux's 108 bytes, a path may have at most 107.
    if (path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<platform::Pid> pid;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // The compositor sees a client come and go; it says nothing to it.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
        credentials.pid > 0) {
        pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

std::optional<platform::Pid> gnomeShellCompositor() {
    const auto socket = waylandDisplaySocket();
    const auto pid = socket ? compositorPid(*socket) : std::nullopt;
    // A process that has gone yields an empty name, which fails the comparison as well.
    if (!pid || processName(*pid) != "gnome-shell") {
        return std::nullopt;
    }
    return pid;
}

}  // namespace wl::desktop::wayland
