#include "platform/desktop/net/HttpGetProtocol.h"

#include <charconv>
#include <utility>

namespace wl::desktop::net {
namespace {

// The first byte of an answer: a body follows, or a description of why there is none.
constexpr char kBody = 'B';
constexpr char kError = 'E';

template <typename Number>
std::optional<Number> numberFrom(const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<std::string> helperArguments(const std::string& url, const HttpLimits& limits) {
    return {std::to_string(limits.connectTimeout.count()),
            std::to_string(limits.totalTimeout.count()),
            std::to_string(limits.maxBodyBytes),
            std::to_string(limits.maxRedirects),
            limits.caFile,
            url};
}

std::optional<HttpRequest> requestFromArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() != 6) {
        return std::nullopt;
    }
    const auto connect = numberFrom<long long>(arguments[0]);
    const auto total = numberFrom<long long>(arguments[1]);
    const auto bytes = numberFrom<std::size_t>(arguments[2]);
    const auto redirects = numberFrom<int>(arguments[3]);
    if (!connect || !total || !bytes || !redirects) {
        return std::nullopt;
    }
    HttpRequest request;
    request.limits.connectTimeout = std::chrono::milliseconds(*connect);
    request.limits.totalTimeout = std::chrono::milliseconds(*total);
    request.limits.maxBodyBytes = *bytes;
    request.limits.maxRedirects = *redirects;
    request.limits.caFile = arguments[4];
    request.url = arguments[5];
    return request;
}

std::string replyOf(const HttpResponse& response) {
    return response.body ? kBody + *response.body : kError + response.error;
}

std::optional<HttpResponse> parseReply(std::string reply) {
    if (reply.empty() || (reply.front() != kBody && reply.front() != kError)) {
        return std::nullopt;
    }
    const char tag = reply.front();
    reply.erase(0, 1);
    if (tag == kBody) {
        return HttpResponse{std::move(reply), {}};
    }
    return HttpResponse{std::nullopt, std::move(reply)};
}

}  // namespace wl::desktop::net
