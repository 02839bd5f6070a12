/*
 * Builds the download link from a host setting, falling back to the default host when the setting
 * is missing or fails validation. The check is purely textual: it splits off a port, then tests
 * the name label by label.
 */
#include "update/DownloadPage.h"

#include <algorithm>
#include <charconv>

#include "platform/Settings.h"

namespace wl::update {

namespace {

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool isValidLabel(std::string_view label) {
    return !label.empty() && std::all_of(label.begin(), label.end(), isHostCharacter);
}

// Cuts one label off the front per round. "a..b" fails on its second label and "a.b." on its last,
// since both are empty.
bool isValidHostName(std::string_view name) {
    while (true) {
        const std::size_t dot = name.find('.');
        if (!isValidLabel(name.substr(0, dot))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        name.remove_prefix(dot + 1);
    }
}

bool isValidPort(std::string_view port) {
    // Five digits at most always fit in an unsigned, so the conversion below cannot overflow:
    // "99999" parses and then fails the range test.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    unsigned value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value);
    return value >= 1 && value <= 65535;
}

}  // namespace

bool isValidDownloadPageHost(std::string_view host) {
    const std::size_t colon = host.find(':');
    if (colon == std::string_view::npos) {
        return isValidHostName(host);
    }
    // The split is at the first colon, so "a:80:90" leaves "80:90" as the port, which fails.
    return isValidHostName(host.substr(0, colon)) && isValidPort(host.substr(colon + 1));
}

std::string downloadPageURL(const std::optional<std::string>& hostSetting) {
    const std::string_view host =
        hostSetting && isValidDownloadPageHost(*hostSetting)
            ? std::string_view(*hostSetting)
            : platform::defaultTextOf(platform::Setting::DownloadPageHost);
    return "https://" + std::string(host) + "/#download";
}

}  // namespace wl::update
