/*
 * Moves whole texts through file descriptors in loops that carry on after partial transfers and
 * after calls interrupted by a signal.
 */
#include "platform/desktop/net/DescriptorIo.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace wl::desktop::net {

ReadOutcome readToEnd(int fd, std::size_t limit, std::string& output) {
    std::array<char, 64 * 1024> buffer{};
    while (true) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return ReadOutcome::Failed;
        }
        if (count == 0) {
            return ReadOutcome::Whole;
        }
        // Subtracting avoids an overflowing sum but needs output to hold no more than limit bytes
        // on entry. With limit 10 and 8 bytes held, a chunk of 2 is added, while one of 3 is
        // refused whole.
        if (static_cast<std::size_t>(count) > limit - output.size()) {
            return ReadOutcome::TooLarge;
        }
        output.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

bool writeAll(int fd, std::string_view text, Descriptor kind) {
    std::size_t written = 0;
    while (written < text.size()) {
        const char* from = text.data() + written;
        const std::size_t left = text.size() - written;
        const ssize_t count = kind == Descriptor::Socket ? ::send(fd, from, left, MSG_NOSIGNAL)
                                                         : ::write(fd, from, left);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        // One call may take only part of the text, so the next starts where it stopped.
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace wl::desktop::net
