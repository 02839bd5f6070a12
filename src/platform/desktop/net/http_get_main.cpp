// wickerlane-http-get: one GET for Wickerlane, in a process of its own so that libcurl and the TLS
// libraries never load into Wickerlane itself. Run by Wickerlane only (see HttpGetProtocol.h for
// its arguments); writes the answer to standard output and exits 0, or exits 2 when the arguments
// are not Wickerlane's.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/net/HttpGet.h"
#include "platform/desktop/net/HttpGetProtocol.h"

int main(int argc, char** argv) {
    // Nobody waits for the answer once Wickerlane is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto request = wl::desktop::net::requestFromArguments(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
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
