#include "core/Menu.h"

namespace wl::core {

namespace {
constexpr double kPermissionWatchInterval = 2.0;
}  // namespace

void Menu::watchPermissions() {
    // One watch is enough: a second would only repeat the first one's work, and every start
    // while untrusted (each activation does one) would add another for the life of the process.
    if (const auto running = permissionWatch_.lock(); running && running->isValid()) {
        return;
    }
    platform::Accessibility& accessibility = platform_.accessibility();
    permissionWatch_ = platform_.runLoop().scheduleTimer(
        kPermissionWatchInterval, platform::TimerRepeat::Repeating,
        [this, &accessibility](platform::Timer& timer) {
            if (!accessibility.isProcessTrusted()) {
                // Rebuild only when the switch was on, so that the menu shows it going off.
                setStatus(false, isEnabled ? ReloadMenu::Yes : ReloadMenu::No);
            }
            // Asked afresh: the permission may have arrived since the first question.
            if (accessibility.isProcessTrusted()) {
                setStatus(true, isEnabled ? ReloadMenu::No : ReloadMenu::Yes);
                timer.invalidate();
            }
        });
}

void Menu::goToAccessibilitySettings() {
    platform_.workspace().openURL(platform_.accessibilitySettingsURL());
}

}  // namespace wl::core
