#pragma once

#include "platform/Platform.h"

namespace wl::system {

// Launch-at-login registration.
class Permission {
public:
    explicit Permission(platform::Platform& platform) : platform_(platform) {}
    // Registers the application to start at login and writes one line with the outcome (none when
    // the older mechanism has no bundle identifier to register).
    void enableLaunchAtStartup();

private:
    platform::Platform& platform_;
};

}  // namespace wl::system
