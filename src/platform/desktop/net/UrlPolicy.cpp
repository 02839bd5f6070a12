/*
 * Decides which URLs and socket addresses may be used. checkUrl has libcurl parse the URL, reads
 * the parts back from that same handle and returns a target or the text of the refusal.
 * refusalOfRedirect compares two such targets, and isLoopbackAddress judges a resolved address
 * without looking at any URL. Host literals and resolved addresses go through the same two
 * helpers, so both tests agree on what loopback means.
 */
#include "platform/desktop/net/UrlPolicy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstring>

namespace wl::desktop::net {
namespace {

// Strings from curl_url_get are allocated by libcurl and must be released with curl_free, not
// delete.
struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlFree>;

// A part that is missing or cannot be read comes back empty; an empty scheme then matches neither
// "https" nor "http" and is refused.
std::string urlPart(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK) {
        return {};
    }
    CurlText owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool isLoopbackIPv4(const in_addr& address) {
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool isLoopbackIPv6(const in6_addr& address) {
    if (IN6_IS_ADDR_LOOPBACK(&address)) {
        return true;
    }
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr mapped{};
        std::memcpy(&mapped.s_addr, &address.s6_addr[12], sizeof mapped.s_addr);
        return isLoopbackIPv4(mapped);
    }
    return false;
}

bool isLoopbackHost(std::string host) {
    if (strcasecmp(host.c_str(), "localhost") == 0) {
        return true;
    }
    // A URL writes an IPv6 host in brackets, which inet_pton does not accept: "[::1]" is cut to
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        in6_addr v6{};
        return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && isLoopbackIPv6(v6);
    }
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && isLoopbackIPv4(v4);
}

}  // namespace

std::variant<UrlTarget, std::string> checkUrl(std::string_view url) {
    // Copies of the target share this handle; curl_url_cleanup runs when the last one goes.
    std::shared_ptr<CURLU> parsed(curl_url(), curl_url_cleanup);
    if (!parsed) {
        return std::string("Out of memory");
    }
    const std::string text(url);
    // No default scheme: a URL without one is refused rather than guessed.
    if (CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0);
        code != CURLUE_OK) {
        return "Invalid URL " + text + ": " + curl_url_strerror(code);
    }
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    UrlTarget target;
    target.url = urlPart(parsed.get(), CURLUPART_URL);
    target.loopbackHost = isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST));
    target.parsed = parsed;
    if (scheme == "https") {
        target.scheme = Scheme::Https;
        return target;
    }
    if (scheme == "http") {
        // The host was judged by its text alone; no name is resolved here.
        if (!target.loopbackHost) {
            return "Refusing " + target.url +
                   ": plain HTTP is allowed only to a loopback address; use HTTPS";
        }
        target.scheme = Scheme::Http;
        return target;
    }
    return "Refusing " + target.url + ": only HTTPS is supported";
}

std::string refusalOfRedirect(const UrlTarget& from, const UrlTarget& to) {
    if (from.scheme == Scheme::Https && to.scheme == Scheme::Http) {
        return "Refusing the redirect from " + from.url + " to " + to.url +
               ": HTTPS never falls back to plain HTTP";
    }
    return {};
}

bool isLoopbackAddress(const sockaddr* address, std::size_t length) {
    // The length has to cover the family before it is read, and the whole structure of that family
    // before it is copied.
    if (address == nullptr || length < sizeof(sa_family_t)) {
        return false;
    }
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        return isLoopbackIPv4(v4.sin_addr);
    }
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        return isLoopbackIPv6(v6.sin6_addr);
    }
    return false;
}

}  // namespace wl::desktop::net
