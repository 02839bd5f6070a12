#include "core/Menu.h"

#include "core/Exclusions.h"
#include "update/VersionComparison.h"

namespace wl::core {

Menu::Menu(platform::Platform& platform)
    : enableIcon(platform.images().imageNamed("enable")),
      disableIcon(platform.images().imageNamed("disable")),
      blacklistIcon(platform.images().imageNamed("blacklist")),
      platform_(platform),
      settings_(isEnabled.writable(), blacklistedApps.writable(), platform.defaults()),
      catalogue_(platform.fileListing(), platform.workspace()),
      statusIcon_(*statusItem, *isEnabled, *blacklistedApps,
                  {*enableIcon, *disableIcon, *blacklistIcon}, platform.runLoop()),
      statusMenu_(toggleMenuItem.writable(),
                  {*statusItem, *isEnabled, *blacklistedApps, *updateRequired, *updateAvailable},
                  catalogue_, *this, platform.accessibility(), platform.textMeasure(),
                  platform.bundle(), platform.runLoop()),
      enableState_(
          isEnabled.writable(), blacklistedApps.writable(), *updateRequired, statusIcon_,
          catalogue_, settings_, [this] { setupMenu(); }, platform.runLoop()),
      notice_(platform.alerts(), platform.workspace(), platform.defaults(), platform.runLoop()),
      updateCheck_(updateRequired.writable(), updateAvailable.writable(), enableState_, statusIcon_,
                   notice_, platform.remoteConfig(), platform.bundle(), platform.output(),
                   platform.runLoop()),
      permissionWatch_(*isEnabled, enableState_, platform.accessibility(), platform.runLoop()) {
    // The order matters: the settings are loaded before the first menu build shows and saves
    // them, and the status item exists before that build hands it a menu.
    initRemoteConfig();
    loadSettings();
    statusItem.writable() =
        platform_.statusBar().statusItemWithLength(platform::kVariableStatusItemLength);
    setupMenu();
    // A desktop that follows its installed applications says when the menu's list is out of date
    // (also when the list was still being read at the first build): the menu is built afresh.
    installedApplicationsChanges_ = platform_.fileListing().observeChanges([this] { setupMenu(); });
    watchPermissions();
}

Menu::~Menu() = default;

void Menu::initRemoteConfig() {
    updateCheck_.initRemoteConfig();
}

void Menu::watchPermissions() {
    permissionWatch_.watchPermissions();
}

void Menu::setupMenu() {
    if (!statusMenu_.canShowMenu()) {
        return;
    }
    // Applies (and saves) the state the new menu shows; never asks for another rebuild.
    setStatus(*isEnabled, menu::MenuReload::No);
    statusMenu_.buildMenu();
}

bool Menu::isAppBlacklisted(std::string_view name) const {
    return isExcluded(*blacklistedApps, name);
}

void Menu::updateIcon(const std::string& name) {
    statusIcon_.updateIcon(name);
}

void Menu::updateStatusItemIcon() {
    statusIcon_.updateStatusItemIcon();
}

bool Menu::getStatus() const {
    return *isEnabled;
}

void Menu::setStatus(bool status, menu::MenuReload reloadMenu) {
    enableState_.setStatus(status, reloadMenu);
}

void Menu::toggleApp(const platform::ui::Switch& sender) {
    enableState_.toggleApp(sender);
}

void Menu::saveSettings() {
    settings_.saveSettings();
}

void Menu::loadSettings() {
    settings_.loadSettings();
}

void Menu::showModal(const std::string& message, const std::string& informativeText,
                     update::MenuUpdate updateMenu) {
    notice_.showModal(message, informativeText, updateMenu);
}

void Menu::toggleSwitch(const platform::ui::Switch& sender) {
    enableState_.toggleSwitch(sender);
}

void Menu::quitApp() {
    platform_.application().terminate();
}

void Menu::openDownload() {
    notice_.openDownload();
}

void Menu::goToAccessibilitySettings() {
    platform_.workspace().openURL(platform_.accessibilitySettingsURL());
}

std::vector<menu::InstalledApplication> Menu::fetchInstalledApplications() {
    return catalogue_.fetchInstalledApplications();
}

std::optional<std::string> Menu::fetchAppNameByTag(std::int64_t tag) {
    return catalogue_.fetchAppNameByTag(tag);
}

bool Menu::compareVersions(std::string_view latest, std::string_view current) {
    return update::compareVersions(latest, current);
}

}  // namespace wl::core
