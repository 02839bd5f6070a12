#pragma once

#include <optional>
#include <string>

namespace wl::platform {

// This application's own identity.
class Bundle {
public:
    virtual ~Bundle() = default;
    // The short version string ("1.4.2"); none when there is none or it is not text.
    virtual std::optional<std::string> shortVersionString() = 0;
    // The reverse-DNS identifier; none when there is none.
    virtual std::optional<std::string> bundleIdentifier() = 0;
    // Whether the operating system is at least this version (for choosing between a current and
    // an older login-item mechanism). False when it cannot be told.
    virtual bool isOperatingSystemAtLeast(int major, int minor, int patch) = 0;
};

}  // namespace wl::platform
