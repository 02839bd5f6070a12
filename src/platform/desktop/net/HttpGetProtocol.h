#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/net/HttpLimits.h"

namespace wl::desktop::net {

// What Wickerlane and its fetching helper, wickerlane-http-get, say to each other: the request as
// the helper's arguments, the answer as everything it writes to its standard output.

struct HttpRequest {
    std::string url;
    HttpLimits limits;
};

// The helper's arguments (without the program's name) for one GET.
std::vector<std::string> helperArguments(const std::string& url, const HttpLimits& limits);
// The request the arguments ask for; none when they are not arguments helperArguments made.
std::optional<HttpRequest> requestFromArguments(const std::vector<std::string>& arguments);

// The answer as the helper writes it.
std::string replyOf(const HttpResponse& response);
// The answer the helper wrote; none when what it wrote is not one.
std::optional<HttpResponse> parseReply(std::string reply);

}  // namespace wl::desktop::net
