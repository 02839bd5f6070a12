/*
 * Turns a request and its answer into plain text and back, one pair of functions for each
 * direction. requestText and requestFromText must agree on the order of the fields, and replyOf
 * and parseReply on the tag byte, so a change to one side needs the same change on the other. Both
 * readers return none instead of a partly filled value.
 */
#include "platform/desktop/net/HttpGetProtocol.h"

#include <charconv>
#include <utility>
#include <vector>

namespace wl::desktop::net {
namespace {

// The first byte of an answer: a body follows, or a description of why there is none.
constexpr char kBody = 'B';
constexpr char kError = 'E';

// Takes the text only when all of it is a number: from_chars stops at the first character it
// cannot use, so "30x" leaves `end` short of the text's end. An empty text, a negative number and
// one too large for the type give none as well.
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

std::string requestText(const std::string& url, const HttpLimits& limits) {
    return std::to_string(limits.connectTimeout.count()) + '\n' +
           std::to_string(limits.totalTimeout.count()) + '\n' +
           std::to_string(limits.maxBodyBytes) + '\n' + std::to_string(limits.maxRedirects) + '\n' +
           limits.caFile + '\n' + url;
}

std::optional<HttpRequest> requestFromText(const std::string& text) {
    // Five lines of limits; the URL is everything after them.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (fields.size() < 5) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto connect = numberFrom<long long>(fields[0]);
    const auto total = numberFrom<long long>(fields[1]);
    const auto bytes = numberFrom<std::size_t>(fields[2]);
    const auto redirects = numberFrom<int>(fields[3]);
    if (!connect || !total || !bytes || !redirects) {
        return std::nullopt;
    }
    HttpRequest request;
    request.limits.connectTimeout = std::chrono::milliseconds(*connect);
    request.limits.totalTimeout = std::chrono::milliseconds(*total);
    request.limits.maxBodyBytes = *bytes;
    request.limits.maxRedirects = *redirects;
    request.limits.caFile = fields[4];
    // `start` is now just past the fifth newline: with "10000\n30000\n1048576\n3\n\n" in front it
    // is 23, and the empty fifth line leaves caFile empty.
    request.url = text.substr(start);
    return request;
}

std::string replyOf(const HttpResponse& response) {
    // Tests whether there is a body, not its length, so an empty 200 response becomes "B" alone
    // and stays distinct from a failure.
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
