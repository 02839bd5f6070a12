// wickerlane-http-get: one GET for Wickerlane, in a process of its own so that libcurl and the TLS
// libraries never load into Wickerlane itself. Run by Wickerlane only, without arguments, the
// request on standard input (see HttpGetProtocol.h); writes the answer to standard output and exits
// 0, or exits 2 when what it was given is not Wickerlane's request.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/desktop/net/HttpGet.h"
#include "platform/desktop/net/HttpGetProtocol.h"

namespace {

// Standard input to its end, up to `limit` bytes; none when it holds more or cannot be read.
std::optional<std::string> readInput(std::size_t limit) {
    std::string input;
    char buffer[4096];
    while (true) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return input;
        }
        if (static_cast<std::size_t>(count) > limit - input.size()) {
            return std::nullopt;
        }
        input.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

int main(int argc, char**) {
    // Nobody waits for the answer once Wickerlane is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto input = argc <= 1 ? readInput(wl::desktop::net::kMaxRequestBytes) : std::nullopt;
    const auto request = input ? wl::desktop::net::requestFromText(*input) : std::nullopt;
    if (!request) {
        std::fputs("wickerlane-http-get is run by Wickerlane only\n", stderr);
        return 2;
    }
    wl::desktop::net::HttpGet http;
    const std::string reply = wl::desktop::net::replyOf(http.get(request->url, request->limits));
    std::size_t written = 0;
    while (written < reply.size()) {
        const ssize_t count =
            ::write(STDOUT_FILENO, reply.data() + written, reply.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return 1;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}
