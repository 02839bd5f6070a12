#pragma once

#include "platform/Bundle.h"
#include "platform/LoginItems.h"
#include "platform/Output.h"

namespace wl::system {

// Launch-at-login registration.
class Permission {
public:
    Permission(platform::Bundle& bundle, platform::LoginItems& loginItems,
               platform::Output& output);
    // Registers the application to start at login and writes one line with the outcome (none when
    // the older mechanism has no bundle identifier to register).
    void enableLaunchAtStartup();

private:
    platform::Bundle& bundle_;
    platform::LoginItems& loginItems_;
    platform::Output& output_;
};

}  // namespace wl::system
