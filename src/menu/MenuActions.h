#pragma once

#include "platform/UiModel.h"

namespace wl::menu {

// The target of the status menu's items and switches: the controller, as the menu sees it. Each
// member is the action its selector names.
class MenuActions {
public:
    virtual ~MenuActions() = default;

    virtual void toggleSwitch(const platform::ui::Switch& sender) = 0;  // "toggleSwitch:"
    virtual void toggleApp(const platform::ui::Switch& sender) = 0;     // "toggleApp:"
    virtual void quitApp() = 0;                                         // "quitApp"
    virtual void goToAccessibilitySettings() = 0;  // "goToAccessibilitySettings"
    virtual void openDownload() = 0;               // "openDownload"
};

}  // namespace wl::menu
