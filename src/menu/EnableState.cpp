#include "core/Menu.h"
#include "core/NameCleaning.h"

namespace wl::core {

namespace {

constexpr platform::Size kStatusIconSize{20, 20};

// The size goes on the shared image object itself; a missing image has nothing to size.
void sizeForStatusBar(const platform::ImageRef& image) {
    if (image) {
        image->setSize(kStatusIconSize);
    }
}

platform::StatusButton* buttonOf(const std::shared_ptr<platform::StatusItem>& item) {
    return item ? item->button() : nullptr;
}

}  // namespace

void Menu::setStatus(bool status, ReloadMenu reloadMenu) {
    // A required update keeps the behaviour off whatever is asked.
    isEnabled = status && !updateRequired;
    platform_.runLoop().dispatchAsync([this, reloadMenu] {
        if (reloadMenu == ReloadMenu::Yes) {
            setupMenu();
        }
        if (buttonOf(statusItem) != nullptr) {
            updateStatusItemIcon();
        }
    });
    // Saved now: the stored values change before any queued work runs.
    saveSettings();
}

void Menu::updateStatusItemIcon() {
    if (buttonOf(statusItem) == nullptr) {
        return;
    }
    // The icon shows the state at the time the step runs, not when it was queued.
    platform_.runLoop().dispatchAsync([this] {
        platform::StatusButton* button = buttonOf(statusItem);
        if (button == nullptr) {
            return;
        }
        sizeForStatusBar(enableIcon);
        sizeForStatusBar(disableIcon);
        button->setImage(isEnabled ? enableIcon : disableIcon);
    });
}

void Menu::updateIcon(const std::string& name) {
    if (buttonOf(statusItem) == nullptr) {
        return;
    }
    platform_.runLoop().dispatchAsync([this, name] {
        platform::StatusButton* button = buttonOf(statusItem);
        if (button == nullptr) {
            return;
        }
        if (isEnabled && isAppBlacklisted(name)) {
            sizeForStatusBar(blacklistIcon);
            button->setImage(blacklistIcon);
        } else {
            updateStatusItemIcon();
        }
    });
}

void Menu::toggleSwitch(const platform::ui::Switch& sender) {
    // The switch already shows its new state; rebuilding would only replace it.
    setStatus(sender.state == platform::ui::ControlState::On, ReloadMenu::No);
}

void Menu::toggleApp(const platform::ui::Switch& sender) {
    // The tag is resolved against the folder as it is now: an application removed since the
    // menu was built changes nothing.
    const std::optional<std::string> name = fetchAppNameByTag(sender.tag);
    if (!name) {
        return;
    }
    // The set holds names cleaned and composed, the form isAppBlacklisted looks for.
    std::string member = toNFC(cleanedAppName(*name));
    if (sender.state == platform::ui::ControlState::On) {
        blacklistedApps.insert(std::move(member));
    } else {
        blacklistedApps.erase(member);
    }
    updateIcon(*name);
    saveSettings();
}

void Menu::quitApp() {
    platform_.application().terminate();
}

}  // namespace wl::core
