#include <string>
#include <vector>

#include "core/Menu.h"
#include "core/NameCleaning.h"

namespace wl::core {

namespace {
constexpr std::string_view kIsEnabledKey = "isEnabled";
constexpr std::string_view kBlacklistedAppsKey = "blacklistedApps";
}  // namespace

void Menu::loadSettings() {
    // An absent or mistyped value reads as false: the first start begins switched off.
    isEnabled = platform_.defaults().boolForKey(kIsEnabledKey);
    blacklistedApps.clear();
    if (const auto stored = platform_.defaults().stringArrayForKey(kBlacklistedAppsKey)) {
        // Names stay as stored, in their canonical composition, so that a name stored decomposed
        // still matches the same name arriving precomposed.
        for (const std::string& name : *stored) {
            blacklistedApps.insert(toNFC(name));
        }
    }
}

void Menu::saveSettings() {
    platform_.defaults().setBool(kIsEnabledKey, isEnabled);
    platform_.defaults().setStringArray(
        kBlacklistedAppsKey,
        std::vector<std::string>(blacklistedApps.begin(), blacklistedApps.end()));
}

}  // namespace wl::core
