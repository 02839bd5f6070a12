#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <curl/curl.h>

struct sockaddr;

namespace wl::desktop::net {

enum class Scheme { Https, Http };

// A URL the client may fetch, parsed once by libcurl so that what was checked is exactly what is
// connected to.
struct UrlTarget {
    std::string url;
    Scheme scheme = Scheme::Https;
    // The host is a loopback address literal (127.0.0.0/8, ::1) or "localhost".
    bool loopbackHost = false;
    std::shared_ptr<CURLU> parsed;
};

// The target of `url`, or why it is refused: anything but HTTPS, except plain HTTP to a loopback
// host, is refused before any connection is made.
std::variant<UrlTarget, std::string> checkUrl(std::string_view url);

// Why following a redirect from `from` to `to` is refused (HTTPS never falls back to plain HTTP),
// or the empty string when it may be followed. Both targets already passed checkUrl.
std::string refusalOfRedirect(const UrlTarget& from, const UrlTarget& to);

// Whether a resolved socket address is a loopback address; plain HTTP connects to nothing else,
// whatever a host name resolved to.
bool isLoopbackAddress(const sockaddr* address, std::size_t length);

}  // namespace wl::desktop::net
