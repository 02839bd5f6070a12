/*
 * Decides whether a local process is a client of a given X display by matching socket inodes. The
 * kernel's socket diagnostics list the Unix sockets with their names and peers; those bearing the
 * server's name yield the inodes of the client ends. The process's links under /proc are then
 * compared with that set. Each question takes a fresh dump, and a failure along the way counts as
 * no connection found.
 */
#include "platform/desktop/x11/XServerConnections.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace wl::desktop::x11 {

namespace {

// Closes the netlink socket on every return path of the dump; a negative descriptor is held but
// not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The whole name must match, so display 1 is not confused with a socket ending in X10.
bool isServerSocketName(std::string_view name, int display) {
    // Abstract names start with a NUL byte; the X server listens on both.
    if (!name.empty() && name.front() == '\0') {
        name.remove_prefix(1);
    }
    return name == "/tmp/.X11-unix/X" + std::to_string(display);
}

// The inodes of the client ends of every connection the X server of `display` has accepted.
std::unordered_set<std::uint32_t> clientEndsOf(int display) {
    std::unordered_set<std::uint32_t> clients;
    const FileDescriptor netlink(
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (netlink.get() < 0) {
        return clients;
    }
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_UNIX;
    // All socket states are asked for, since the accepted connections are wanted and not just the
    // listening socket.
    query.request.udiag_states = ~0u;
    query.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER;
    if (::send(netlink.get(), &query, sizeof query, 0) != static_cast<ssize_t>(sizeof query)) {
        return clients;
    }
    alignas(nlmsghdr) char buffer[32 * 1024];
    // A dump spans several datagrams, each holding one or more messages, until NLMSG_DONE. A
    // failed or empty read also ends it, with the inodes gathered so far.
    for (;;) {
        const ssize_t received = ::recv(netlink.get(), buffer, sizeof buffer, 0);
        if (received <= 0) {
            return clients;
        }
        int left = static_cast<int>(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                return clients;
            }
            const auto* socket = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
            // What remains after the fixed part of the message is a run of attributes; the RTA
            // macros step through it with their alignment and keep this count.
            int attributesLeft = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
            std::string_view name;
            std::uint32_t peer = 0;
            for (auto* attribute =
                     reinterpret_cast<rtattr*>(const_cast<unix_diag_msg*>(socket) + 1);
                 RTA_OK(attribute, attributesLeft);
                 attribute = RTA_NEXT(attribute, attributesLeft)) {
                if (attribute->rta_type == UNIX_DIAG_NAME) {
                    name = {static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute)};
                } else if (attribute->rta_type == UNIX_DIAG_PEER &&
                           RTA_PAYLOAD(attribute) >= sizeof peer) {
                    std::memcpy(&peer, RTA_DATA(attribute), sizeof peer);
                }
            }
            // An accepted connection carries the listening socket's name and knows its peer.
            if (peer != 0 && isServerSocketName(name, display)) {
                clients.insert(peer);
            }
        }
    }
}

// Gives the inode from the link text of a socket descriptor; links to files, pipes and the like
// give none, as do brackets holding anything but a number that fits 32 bits.
std::optional<std::uint32_t> socketInode(const std::string& link) {
    // "socket:[12345]"
    constexpr std::string_view kPrefix = "socket:[";
    if (!link.starts_with(kPrefix) || !link.ends_with(']')) {
        return std::nullopt;
    }
    std::uint32_t inode = 0;
    const char* first = link.data() + kPrefix.size();
    const char* last = link.data() + link.size() - 1;
    const auto [end, error] = std::from_chars(first, last, inode);
    return error == std::errc() && end == last ? std::optional(inode) : std::nullopt;
}

}  // namespace

std::optional<int> localDisplayNumber(std::string_view display) {
    if (display.starts_with("unix:")) {
        // Four characters, not five: the colon stays for the check below, so "unix:1" becomes
        // ":1".
        display.remove_prefix(4);
    }
    if (!display.starts_with(':')) {
        return std::nullopt;  // a host name: over the network
    }
    display.remove_prefix(1);
    int number = 0;
    const auto [end, error] =
        std::from_chars(display.data(), display.data() + display.size(), number);
    // Digits must come first and be followed by the end or a dot. ":1.0" gives 1 with the screen
    // number ignored, while ":" and ":1x" give none.
    if (error != std::errc() || end == display.data() ||
        (end != display.data() + display.size() && *end != '.')) {
        return std::nullopt;
    }
    return number;
}

bool holdsConnectionToDisplay(platform::Pid pid, int display) {
    if (pid <= 0) {
        return false;
    }
    std::error_code error;
    // Opened before the socket dump, so a process that cannot be inspected costs no kernel query.
    std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    if (error) {
        return false;  // gone, or not ours to look at
    }
    const auto clients = clientEndsOf(display);
    if (clients.empty()) {
        return false;
    }
    for (const auto& fd : fds) {
        const auto link = std::filesystem::read_symlink(fd.path(), error);
        // A descriptor may be closed between listing and reading its link; the others still count.
        if (error) {
            continue;
        }
        if (const auto inode = socketInode(link.string()); inode && clients.contains(*inode)) {
            return true;
        }
    }
    return false;
}

}  // namespace wl::desktop::x11
