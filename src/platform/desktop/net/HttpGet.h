#pragma once

#include <atomic>
#include <string>

#include <curl/curl.h>

#include "platform/desktop/net/HttpLimits.h"
#include "platform/desktop/net/UrlPolicy.h"

namespace wl::desktop::net {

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
