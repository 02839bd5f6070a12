#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl::platform {

// The user's settings store. Reads never fail loudly: a value that is absent or of another type
// reads as stated. Writes are not reported to the caller; a backend that cannot write says so
// on its own output.
class Defaults {
public:
    virtual ~Defaults() = default;
    // False when absent or not a boolean.
    virtual bool boolForKey(std::string_view key) = 0;
    // None when absent, not an array, or any element is not a string.
    virtual std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) = 0;
    // None when absent or not a string. Used for read-only settings.
    virtual std::optional<std::string> stringForKey(std::string_view key) = 0;
    virtual void setBool(std::string_view key, bool value) = 0;
    virtual void setStringArray(std::string_view key, const std::vector<std::string>& value) = 0;
};

}  // namespace wl::platform
