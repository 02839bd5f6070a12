// wickerlane-http-get: one GET for Wickerlane, in a process of its own so that libcurl and the TLS
// libraries never load into Wickerlane itself. Run by Wickerlane only, without arguments, the
// request on standard input (see HttpGetProtocol.h); writes the answer to standard output and exits
// 0, or exits 2 when what it was given is not Wickerlane's request.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/desktop/net/DescriptorIo.h"
#include "platform/desktop/net/HttpGet.h"
#include "platform/desktop/net/HttpGetProtocol.h"

int main(int argc, char**) {
    // Nobody waits for the answer once Wickerlane is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    namespace net = wl::desktop::net;
    std::string input;
    const bool read = argc <= 1 && net::readToEnd(STDIN_FILENO, net::kMaxRequestBytes, input) ==
                                       net::ReadOutcome::Whole;
    const auto request = read ? net::requestFromText(input) : std::nullopt;
    if (!request) {
        std::fputs("wickerlane-http-get is run by Wickerlane only\n", stderr);
        return 2;
    }
    net::HttpGet http;
    const std::string reply = net::replyOf(http.get(request->url, request->limits));
    if (!net::writeAll(STDOUT_FILENO, reply, net::Descriptor::Pipe)) {
        return 1;
    }
    return 0;
}
