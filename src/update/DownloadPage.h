#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wl::update {

// Whether `host` is a host name, optionally with a port: dot-separated non-empty labels of
// letters, digits and hyphens, then ":" and a port from 1 to 65535.
bool isValidDownloadPageHost(std::string_view host);

// "https://<host>/#download". The setting names the host; when it is absent or not a valid host
// the setting's default host is used, so the link is always well formed.
std::string downloadPageURL(const std::optional<std::string>& hostSetting);

}  // namespace wl::update
