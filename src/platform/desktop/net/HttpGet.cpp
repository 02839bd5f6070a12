/*
 * Fetches one URL at a time by driving a libcurl easy handle through a multi handle, following
 * redirects by itself. get() checks the URL, then for each hop sets up easy_ afresh, runs the
 * transfer and either returns the body, reports a failure or moves on to a checked redirect
 * target. The callbacks record in the hop what libcurl's result code alone would not say. One
 * deadline covers all hops, and cancelled_, once set, stays set.
 */
#include "platform/desktop/net/HttpGet.h"

#include <sys/socket.h>

#include <utility>
#include <variant>

namespace wl::desktop::net {
namespace {

using Clock = std::chrono::steady_clock;

// One request of the chain a redirect may make; what the libcurl callbacks write to.
struct Hop {
    UrlTarget target;
    std::size_t maxBodyBytes = 0;
    std::string body;
    bool bodyTooLarge = false;
    bool refusedAddress = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// libcurl takes a return value other than the length as an error, so 0 stops the transfer;
// bodyTooLarge then tells this from other write errors. The subtraction cannot wrap, because the
// body never grows past maxBodyBytes: with a limit of 100 and 90 held, 10 more bytes fit and 11 do
// not.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto& hop = *static_cast<Hop*>(userData);
    const std::size_t length = size * count;
    // A server that sends no length, or lies about it, is stopped here rather than trusted.
    if (length > hop.maxBodyBytes - hop.body.size()) {
        hop.bodyTooLarge = true;
        return 0;
    }
    hop.body.append(data, length);
    return length;
}

// Plain HTTP must reach only this machine, whatever a host name resolved to.
curl_socket_t openLoopbackSocket(void* userData, curlsocktype purpose, curl_sockaddr* address) {
    auto& hop = *static_cast<Hop*>(userData);
    if (purpose != CURLSOCKTYPE_IPCXN || !isLoopbackAddress(&address->addr, address->addrlen)) {
        // The transfer may still succeed through another address of the host, so the flag is read
        // only after a failure.
        hop.refusedAddress = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// hop must outlive the transfer, as easy_ is given pointers to it, its error buffer and its parsed
// URL.
void configureHop(CURL* easy, Hop& hop, const HttpLimits& limits,
                  std::chrono::milliseconds remaining) {
    // Clears what an earlier hop set, such as the loopback socket callback, which must not stay on
    // for an HTTPS target.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_CURLU, hop.target.parsed.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand so that each target passes the URL policy first.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Wickerlane");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, hop.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!limits.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, limits.caFile.c_str());
    }
    if (hop.target.loopbackHost) {
        // A proxy from the environment would carry loopback traffic off this machine.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    if (hop.target.scheme == Scheme::Http) {
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openLoopbackSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &hop);
    }
}

std::string describeTransferFailure(const Hop& hop, CURLcode code, const HttpLimits& limits) {
    // CURLE_FILESIZE_EXCEEDED can come from a length the server announces before the body arrives;
    // the flag comes from bytes that did arrive.
    if (hop.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return "The response from " + hop.target.url + " is larger than " +
               std::to_string(limits.maxBodyBytes) + " bytes";
    }
    if (hop.refusedAddress) {
        return "Refusing " + hop.target.url +
               ": plain HTTP is allowed only to a loopback address, and the host resolved to "
               "another one";
    }
    std::string detail = hop.errorBuffer[0] != '\0' ? hop.errorBuffer : curl_easy_strerror(code);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
        detail.pop_back();
    }
    return "Could not fetch " + hop.target.url + ": " + detail;
}

std::chrono::milliseconds timeLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

HttpResponse failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

HttpGet::HttpGet() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
}

// performTransfer() takes easy_ off the multi handle before it returns, so both can be freed here,
// the easy handle first.
HttpGet::~HttpGet() {
    if (easy_ != nullptr) {
        curl_easy_cleanup(easy_);
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
    }
    curl_global_cleanup();
}

// The flag is set before the wake-up, so performTransfer() sees it when its poll returns.
void HttpGet::cancel() {
    cancelled_ = true;
    if (multi_ != nullptr) {
        curl_multi_wakeup(multi_);
    }
}

HttpResponse HttpGet::get(const std::string& url, const HttpLimits& limits) {
    if (multi_ == nullptr || easy_ == nullptr) {
        return failure("Could not start libcurl");
    }
    auto checked = checkUrl(url);
    if (auto* refusal = std::get_if<std::string>(&checked)) {
        return failure(*refusal);
    }
    UrlTarget target = std::get<UrlTarget>(std::move(checked));
    const Clock::time_point deadline = Clock::now() + limits.totalTimeout;

    for (int redirects = 0;; ++redirects) {
        const std::chrono::milliseconds remaining = timeLeft(deadline);
        // Whole milliseconds are counted, so 0.4 ms left gives 0 and ends here; passing 0 to
        // CURLOPT_TIMEOUT_MS would turn the timeout off.
        if (remaining.count() <= 0) {
            return failure("Timed out after " + std::to_string(limits.totalTimeout.count()) +
                           " ms fetching " + url);
        }
        Hop hop;
        hop.target = target;
        hop.maxBodyBytes = limits.maxBodyBytes;
        configureHop(easy_, hop, limits, remaining);
        const CURLcode code = performTransfer();
        // Looked at before the code, so even a transfer that finished is reported as cancelled.
        if (cancelled_) {
            return failure("Cancelled");
        }
        if (code != CURLE_OK) {
            return failure(describeTransferFailure(hop, code, limits));
        }
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200) {
            return {std::move(hop.body), {}};
        }
        char* location = nullptr;
        // libcurl owns this string, so it has to be used before the next hop resets easy_.
        curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status >= 400 || location == nullptr) {
            return failure(target.url + " answered with HTTP status " + std::to_string(status));
        }
        // With maxRedirects 3, four requests can be made, and a redirect from the fourth fails
        // here.
        if (redirects == limits.maxRedirects) {
            return failure("Too many redirects (more than " + std::to_string(limits.maxRedirects) +
                           ") fetching " + url);
        }
        auto next = checkUrl(location);
        if (auto* refusal = std::get_if<std::string>(&next)) {
            return failure(*refusal);
        }
        UrlTarget nextTarget = std::get<UrlTarget>(std::move(next));
        // Judges the step from one URL to the next, which checkUrl() cannot do as it is given only
        // one.
        if (std::string refusal = refusalOfRedirect(target, nextTarget); !refusal.empty()) {
            return failure(refusal);
        }
        target = std::move(nextTarget);
    }
}

CURLcode HttpGet::performTransfer() {
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    // Stays the answer if the loop ends without a finished message for easy_.
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            break;
        }
        // A cancel() arriving after this test is not lost: its wake-up makes the coming poll
        // return at once.
        if (cancelled_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns on socket activity, curl's own timeouts, or a wake-up from cancel().
        if (curl_multi_poll(multi_, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            break;
        }
    }
    // easy_ has to leave the multi handle so that the next hop can add it again.
    curl_multi_remove_handle(multi_, easy_);
    return result;
}

}  // namespace wl::desktop::net
