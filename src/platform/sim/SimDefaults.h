#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Defaults.h"
#include "platform/sim/SimDesktop.h"

namespace wl::sim::detail {

// An in-memory store whose values may be of any type, as a hand-edited settings store can be.
class SimDefaults : public platform::Defaults {
public:
    bool boolForKey(std::string_view key) override;
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) override;
    std::optional<std::string> stringForKey(std::string_view key) override;
    void setBool(std::string_view key, bool value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;

    std::map<std::string, DefaultsValue, std::less<>> values;
    int writes = 0;

private:
    const DefaultsValue* find(std::string_view key) const;
};

}  // namespace wl::sim::detail
