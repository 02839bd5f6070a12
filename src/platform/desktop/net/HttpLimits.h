#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace wl::desktop::net {

// What one GET may take, and what it gives.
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

}  // namespace wl::desktop::net
