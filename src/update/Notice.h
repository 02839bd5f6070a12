#pragma once

#include <string>

#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"

namespace wl::update {

// Whether the notice offers the download: the update check always asks for it; without it there
// is nothing to act on and no notice is shown.
enum class MenuUpdate { No, Yes };

// The modal update notice and the product's download page.
class Notice {
public:
    Notice(platform::Alerts& alerts, platform::Workspace& workspace, platform::Defaults& defaults,
           platform::RunLoop& runLoop);

    // Queues the notice; its only button opens the download page.
    void showModal(const std::string& message, const std::string& informativeText,
                   MenuUpdate updateMenu);
    // Opens the download page.
    void openDownload();

private:
    std::string downloadPageURL();

    platform::Alerts& alerts_;
    platform::Workspace& workspace_;
    platform::Defaults& defaults_;
    platform::RunLoop& runLoop_;
};

}  // namespace wl::update
