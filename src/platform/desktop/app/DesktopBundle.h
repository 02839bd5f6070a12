#pragma once

#include "platform/Bundle.h"

namespace wl::desktop::app {

// This build's identity: the version CMake was given and the reverse-DNS id of the desktop entry.
class DesktopBundle final : public platform::Bundle {
public:
    std::optional<std::string> shortVersionString() override;
    std::optional<std::string> bundleIdentifier() override;
    // Always true: the autostart mechanism is the only one there is, so it is the current one.
    bool isOperatingSystemAtLeast(int major, int minor, int patch) override;
};

}  // namespace wl::desktop::app
