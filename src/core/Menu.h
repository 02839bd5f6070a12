#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Field.h"
#include "core/SettingsStore.h"
#include "menu/Catalogue.h"
#include "menu/EnableState.h"
#include "menu/MenuActions.h"
#include "menu/StatusIcon.h"
#include "menu/StatusMenuBuilder.h"
#include "platform/Platform.h"
#include "system/PermissionWatch.h"
#include "update/Notice.h"
#include "update/UpdateCheck.h"
#include "watch/Controller.h"

namespace wl::core {

// The menu-bar controller: settings, update flags, the status item and its menu. Exactly one per
// process; it lives until the process ends and is the target of every menu action.
//
// A front: it holds the fields and composes one component per concept, handing each the fields it
// writes and the platform parts it uses. The close-button watching sees it only as a
// watch::Controller, the menu only as its menu::MenuActions.
class Menu final : public watch::Controller, public menu::MenuActions {
public:
    explicit Menu(platform::Platform& platform);
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Fields, in declaration order.
    Field<std::shared_ptr<platform::StatusItem>, Menu> statusItem;
    Field<std::shared_ptr<platform::ui::MenuItem>, Menu> toggleMenuItem;
    Field<bool, Menu> isEnabled{true};
    Field<std::set<std::string>, Menu> blacklistedApps;
    Field<bool, Menu> updateRequired{false};
    Field<bool, Menu> updateAvailable{false};
    Field<platform::ImageRef, Menu> enableIcon;
    Field<platform::ImageRef, Menu> disableIcon;
    Field<platform::ImageRef, Menu> blacklistIcon;

    void initRemoteConfig();
    void watchPermissions() override;
    void setupMenu();
    bool isAppBlacklisted(std::string_view name) const override;
    void updateIcon(const std::string& name) override;
    void updateStatusItemIcon();
    bool getStatus() const override;
    void setStatus(bool status, menu::MenuReload reloadMenu);
    void toggleApp(const platform::ui::Switch& sender) override;
    void saveSettings();
    void loadSettings();
    void showModal(const std::string& message, const std::string& informativeText,
                   update::MenuUpdate updateMenu);

    // The other actions of the menu.
    void toggleSwitch(const platform::ui::Switch& sender) override;
    void quitApp() override;
    void openDownload() override;
    void goToAccessibilitySettings() override;

    // The installed applications, and the name a switch tag stands for.
    std::vector<menu::InstalledApplication> fetchInstalledApplications();
    std::optional<std::string> fetchAppNameByTag(std::int64_t tag);

    // True when `latest` is a newer version than `current`.
    static bool compareVersions(std::string_view latest, std::string_view current);

private:
    platform::Platform& platform_;
    SettingsStore settings_;
    menu::Catalogue catalogue_;
    menu::StatusIcon statusIcon_;
    menu::StatusMenuBuilder statusMenu_;
    menu::EnableState enableState_;
    update::Notice notice_;
    update::UpdateCheck updateCheck_;
    system::PermissionWatch permissionWatch_;
    platform::Subscription installedApplicationsChanges_;
};

}  // namespace wl::core
