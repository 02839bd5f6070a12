#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/desktop/net/HttpLimits.h"

namespace wl::desktop::net {

// What Wickerlane and its fetching helper, wickerlane-http-get, say to each other: the request on
// the helper's standard input (never its arguments, which every user of the machine can read: a
// URL may carry a token), the answer as everything it writes to its standard output.

struct HttpRequest {
    std::string url;
    HttpLimits limits;
};

// The most a request may be, as the helper reads it.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// The request for one GET as the helper reads it: the limits one to a line, then the URL.
std::string requestText(const std::string& url, const HttpLimits& limits);
// The request `text` asks for; none when it is not a text requestText made.
std::optional<HttpRequest> requestFromText(const std::string& text);

// The answer as the helper writes it.
std::string replyOf(const HttpResponse& response);
// The answer the helper wrote; none when what it wrote is not one.
std::optional<HttpResponse> parseReply(std::string reply);

}  // namespace wl::desktop::net
