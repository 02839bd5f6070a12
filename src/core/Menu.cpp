#include "core/Menu.h"

#include "core/NameCleaning.h"

namespace wl::core {

// The order matters: the settings are loaded before the first menu build shows and saves them,
// and the status item exists before that build hands it a menu.
Menu::Menu(platform::Platform& platform)
    : enableIcon(platform.images().imageNamed("enable")),
      disableIcon(platform.images().imageNamed("disable")),
      blacklistIcon(platform.images().imageNamed("blacklist")),
      platform_(platform) {
    initRemoteConfig();
    loadSettings();
    statusItem = platform_.statusBar().statusItemWithLength(platform::kVariableStatusItemLength);
    setupMenu();
    watchPermissions();
}

Menu::~Menu() = default;

bool Menu::getStatus() const {
    return isEnabled;
}

bool Menu::isAppBlacklisted(std::string_view name) const {
    return blacklistedApps.contains(toNFC(cleanedAppName(name)));
}

}  // namespace wl::core
