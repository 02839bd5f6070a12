#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace wl::core {

enum class ReloadMenu { No, Yes };

// One installed application as the catalogue lists it.
struct InstalledApplication {
    std::string name;
    platform::ImageRef icon;
};

// The status-bar controller: settings, update flags, the status item and its menu. Exactly one per
// process; it lives until the process ends and is the target of every menu action.
class Menu {
public:
    explicit Menu(platform::Platform& platform);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // --- remote update check
    void initRemoteConfig();
    // True when `latest` is a newer version than `current`.
    static bool compareVersions(std::string_view latest, std::string_view current);

    // --- permission watch
    void watchPermissions();

    // --- status menu
    void setupMenu();

    // --- state, exclusion and icons
    bool isAppBlacklisted(std::string_view name) const;
    void updateIcon(const std::string& name);
    void updateStatusItemIcon();
    bool getStatus() const;
    void setStatus(bool status, ReloadMenu reloadMenu);
    void toggleApp(const platform::ui::Switch& sender);
    void toggleSwitch(const platform::ui::Switch& sender);
    void quitApp();

    // --- settings
    void saveSettings();
    void loadSettings();

    // --- notice and download link
    void showModal(const std::string& message, const std::string& informativeText,
                   bool updateMenu);
    void openDownload();
    void goToAccessibilitySettings();

    // --- catalogue
    std::vector<InstalledApplication> fetchInstalledApplications();
    std::optional<std::string> fetchAppNameByTag(std::int64_t tag);
    // The switch tag of a catalogue name: the run's string hash of its canonical form.
    static std::int64_t tagForName(std::string_view name);

    // Fields, in declaration order. Public because the scenario runner and tests inspect them;
    // after construction they change only through the operations above.
    std::shared_ptr<platform::StatusItem> statusItem;
    std::shared_ptr<platform::ui::MenuItem> toggleMenuItem;
    bool isEnabled = true;
    std::set<std::string> blacklistedApps;
    bool updateRequired = false;
    bool updateAvailable = false;
    platform::ImageRef enableIcon;
    platform::ImageRef disableIcon;
    platform::ImageRef blacklistIcon;

private:
    // Runs on the remote client's thread: reads only the platform, queues all controller work.
    static void decideOnRemoteConfig(platform::Platform& platform, Menu* menu);
    std::shared_ptr<platform::ui::MenuItem> buildApplicationRow(const InstalledApplication& app,
                                                                double nameColumnWidth);
    std::string downloadPageURL();

    platform::Platform& platform_;
    // The running permission watch, if any; at most one runs at a time. The run loop owns it.
    std::weak_ptr<platform::Timer> permissionWatch_;
};

}  // namespace wl::core
