#include "update/Notice.h"

#include "platform/Settings.h"
#include "update/DownloadPage.h"

namespace wl::update {

namespace {
constexpr const char* kDownloadButtonTitle = "Download the new version";
}  // namespace

Notice::Notice(platform::Alerts& alerts, platform::Workspace& workspace,
               platform::Defaults& defaults, platform::RunLoop& runLoop)
    : alerts_(alerts), workspace_(workspace), defaults_(defaults), runLoop_(runLoop) {}

void Notice::showModal(const std::string& message, const std::string& informativeText,
                       MenuUpdate updateMenu) {
    // Queued even on the main thread: the alert runs modally, and the caller's own work (the flag
    // and the menu rebuild) must not wait behind the user's answer.
    runLoop_.dispatchAsync([this, message, informativeText, updateMenu] {
        if (updateMenu == MenuUpdate::No) {
            return;
        }
        platform::Alert alert;
        alert.messageText = message;
        alert.informativeText = informativeText;
        alert.style = platform::AlertStyle::Informational;
        alert.buttons.emplace_back(kDownloadButtonTitle);
        if (alerts_.runModal(alert) == platform::kAlertFirstButtonReturn) {
            workspace_.openURL(downloadPageURL());
        }
    });
}

void Notice::openDownload() {
    workspace_.openURL(downloadPageURL());
}

std::string Notice::downloadPageURL() {
    return update::downloadPageURL(
        defaults_.stringForKey(platform::keyOf(platform::Setting::DownloadPageHost)));
}

}  // namespace wl::update
