#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/desktop/net/HttpLimits.h"

namespace wl::desktop::net {

// The GETs of HttpGet (same URL policy, limits and descriptions), made by a short-lived helper
// program, wickerlane-http-get, so that libcurl and the TLS libraries it brings are never mapped
// into this long-running process: they would stay in its memory for the whole run (about 4 MB) for
// the one fetch of a start-up. One request at a time; cancel() may come from any thread.
class HttpGetProcess {
public:
    // `helper`: the helper program to run; empty for the one installed with this program.
    explicit HttpGetProcess(std::filesystem::path helper = {});
    HttpGetProcess(const HttpGetProcess&) = delete;
    HttpGetProcess& operator=(const HttpGetProcess&) = delete;

    // The body of a 200 response to `url`, or a description of why there is none (also when the
    // helper cannot be started or ends without an answer).
    HttpResponse get(const std::string& url, const HttpLimits& limits);

    // Ends the request in progress, and makes every later one, fail with "Cancelled" promptly.
    void cancel();

    // Where the helper is for a program at `executable`: <prefix>/libexec/wickerlane beside
    // <prefix>/bin, else (a program run from its build folder) the executable's own folder.
    static std::filesystem::path helperFor(const std::filesystem::path& executable);

private:
    // The helper started, reading its request from `input` and writing its answer to `output`;
    // 0 when it could not be (then `error` says why).
    pid_t start(int input, int output, int& error);
    // Waits for the helper to end; its wait status.
    int reap(pid_t child);

    const std::filesystem::path helper_;
    std::mutex mutex_;
    pid_t child_ = 0;  // the helper while it runs, so that cancel() can end it
    bool cancelled_ = false;
};

}  // namespace wl::desktop::net
