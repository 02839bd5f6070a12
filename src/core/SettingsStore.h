#pragma once

#include <set>
#include <string>

#include "platform/Defaults.h"

namespace wl::core {

// The global switch and the exclusion set in the user's settings store. Loading replaces both
// fields; saving writes both keys, every time, in this order.
class SettingsStore {
public:
    SettingsStore(bool& isEnabled, std::set<std::string>& blacklistedApps,
                  platform::Defaults& defaults);

    // An absent or mistyped switch reads as false, an absent or mistyped list as no exclusions.
    void loadSettings();
    void saveSettings();

private:
    bool& isEnabled_;
    std::set<std::string>& blacklistedApps_;
    platform::Defaults& defaults_;
};

}  // namespace wl::core
