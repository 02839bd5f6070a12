#pragma once

#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/EventMonitor.h"
#include "platform/FileListing.h"
#include "platform/Images.h"
#include "platform/LoginItems.h"
#include "platform/Output.h"
#include "platform/RemoteConfig.h"
#include "platform/RunLoop.h"
#include "platform/Screens.h"
#include "platform/StatusBar.h"
#include "platform/TextMeasure.h"
#include "platform/Workspace.h"

namespace wl::platform {

// Everything the core may ask of the desktop it runs on. A backend implements all of it; the
// core receives it explicitly and never asks which operating system it is on.
class Platform {
public:
    virtual ~Platform() = default;
    virtual Application& application() = 0;
    virtual RunLoop& runLoop() = 0;
    virtual Accessibility& accessibility() = 0;
    virtual Workspace& workspace() = 0;
    virtual EventMonitor& eventMonitor() = 0;
    virtual Screens& screens() = 0;
    virtual StatusBar& statusBar() = 0;
    virtual Images& images() = 0;
    virtual TextMeasure& textMeasure() = 0;
    virtual Alerts& alerts() = 0;
    virtual Defaults& defaults() = 0;
    virtual FileListing& fileListing() = 0;
    virtual Bundle& bundle() = 0;
    virtual LoginItems& loginItems() = 0;
    virtual RemoteConfig& remoteConfig() = 0;
    virtual Output& output() = 0;
    // Where the user grants the accessibility permission: a link the workspace can open.
    virtual std::string accessibilitySettingsURL() = 0;
};

}  // namespace wl::platform
