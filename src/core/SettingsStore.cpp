#include "core/SettingsStore.h"

#include <vector>

#include "core/NameCleaning.h"
#include "platform/Settings.h"

namespace wl::core {

using platform::keyOf;
using platform::Setting;

SettingsStore::SettingsStore(bool& isEnabled, std::set<std::string>& blacklistedApps,
                             platform::Defaults& defaults)
    : isEnabled_(isEnabled), blacklistedApps_(blacklistedApps), defaults_(defaults) {}

void SettingsStore::loadSettings() {
    // An absent or mistyped value reads as false: the first start begins switched off.
    isEnabled_ = defaults_.boolForKey(keyOf(Setting::IsEnabled));
    blacklistedApps_.clear();
    if (const auto stored = defaults_.stringArrayForKey(keyOf(Setting::BlacklistedApps))) {
        // Names stay as stored, in their canonical composition, so that a name stored decomposed
        // still matches the same name arriving precomposed.
        for (const std::string& name : *stored) {
            blacklistedApps_.insert(toNFC(name));
        }
    }
}

void SettingsStore::saveSettings() {
    defaults_.setBool(keyOf(Setting::IsEnabled), isEnabled_);
    defaults_.setStringArray(
        keyOf(Setting::BlacklistedApps),
        std::vector<std::string>(blacklistedApps_.begin(), blacklistedApps_.end()));
}

}  // namespace wl::core
