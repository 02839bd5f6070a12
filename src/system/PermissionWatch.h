#pragma once

#include <memory>

#include "menu/EnableState.h"
#include "platform/Accessibility.h"
#include "platform/RunLoop.h"

namespace wl::system {

// Waits for the accessibility permission: every 2 seconds, switches the behaviour off while it is
// missing, and on (ending the watch) once it is granted. At most one watch runs at a time.
class PermissionWatch {
public:
    PermissionWatch(const bool& isEnabled, menu::EnableState& enableState,
                    platform::Accessibility& accessibility, platform::RunLoop& runLoop);

    // Starts the watch, unless one runs already.
    void watchPermissions();

private:
    const bool& isEnabled_;
    menu::EnableState& enableState_;
    platform::Accessibility& accessibility_;
    platform::RunLoop& runLoop_;
    // The running watch, if any. The run loop owns it.
    std::weak_ptr<platform::Timer> watch_;
};

}  // namespace wl::system
