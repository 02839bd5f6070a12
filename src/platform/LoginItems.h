#pragma once

#include <optional>
#include <string>

namespace wl::platform {

class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Registers the main application to start at login (current mechanism). None on success;
    // otherwise the error's full description.
    virtual std::optional<std::string> registerMainApplication() = 0;
    // The older mechanism: enables the login item for this bundle identifier. False when it could
    // not be enabled.
    virtual bool setLoginItemEnabled(const std::string& bundleIdentifier, bool enabled) = 0;
};

}  // namespace wl::platform
