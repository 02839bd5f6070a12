#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "platform/desktop/net/UrlPolicy.h"

namespace wl::desktop::net {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10'000};
    // For the whole request, redirects included.
    std::chrono::milliseconds totalTimeout{30'000};
    std::size_t maxBodyBytes = 1 << 20;
    int maxRedirects = 3;
    // Trusted certificates in PEM; empty for the system's store.
    std::string caFile;
};

struct HttpResponse {
    std::optional<std::string> body;  // the body of a 200 response; none on failure
    std::string error;                // why there is no body; empty on success
};

// Blocking HTTP(S) GETs with libcurl under the client's URL policy: every URL, the first and each
// redirect target, is checked before anything connects to it, and plain HTTP reaches only
// loopback addresses. One request at a time; cancel() may come from any thread.
class HttpGet {
public:
    HttpGet();
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // The body of a 200 response to `url`, or a description of why there is none.
    HttpResponse get(const std::string& url, const HttpLimits& limits);

    // Makes the request in progress, and every later one, fail with "Cancelled" promptly.
    void cancel();

private:
    // Runs the transfer set up on easy_ to its end; CURLE_ABORTED_BY_CALLBACK when cancelled.
    CURLcode performTransfer();

    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

}  // namespace wl::desktop::net
