#include "core/Menu.h"
#include "update/DownloadPage.h"

namespace wl::core {

namespace {
constexpr const char* kDownloadButtonTitle = "Download the new version";
}  // namespace

void Menu::showModal(const std::string& message, const std::string& informativeText,
                     bool updateMenu) {
    // Queued even on the main thread: the alert runs modally, and the caller's own work (the flag
    // and the menu rebuild) must not wait behind the user's answer.
    platform_.runLoop().dispatchAsync([this, message, informativeText, updateMenu] {
        // Without the download button the notice would offer nothing to act on; the update check
        // always asks for it.
        if (!updateMenu) {
            return;
        }
        platform::Alert alert;
        alert.messageText = message;
        alert.informativeText = informativeText;
        alert.style = platform::AlertStyle::Informational;
        alert.buttons.emplace_back(kDownloadButtonTitle);
        if (platform_.alerts().runModal(alert) == platform::kAlertFirstButtonReturn) {
            platform_.workspace().openURL(downloadPageURL());
        }
    });
}

void Menu::openDownload() {
    platform_.workspace().openURL(downloadPageURL());
}

std::string Menu::downloadPageURL() {
    return update::downloadPageURL(platform_.defaults().stringForKey(update::kDownloadPageHostKey));
}

}  // namespace wl::core
