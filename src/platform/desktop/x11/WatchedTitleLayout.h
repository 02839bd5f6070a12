#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/SettingsChangeWatch.h"
#include "platform/desktop/x11/TitleLayoutSettings.h"

namespace wl::desktop::x11 {

// The window manager's title bar layout, read once and kept until its settings change: a rebuild
// asks for it at every close button, and an activation rebuilds, so reading the settings (a status
// call per file, a GSettings lookup) each time would cost every activation. A change shows once the
// run loop has read its notification. Where changes cannot be watched, the settings are read at
// every call. Main thread only.
class WatchedTitleLayout {
public:
    WatchedTitleLayout(DesktopRunLoop& loop, std::function<std::string()> openboxConfigFile);

    TitleLayout layoutOf(std::string_view windowManagerName);

private:
    // A rebuild asks at every close button: telling that the kept layout still holds must cost
    // next to nothing.
    struct Kept {
        std::string windowManagerName;
        std::string announcedFile;
        TitleLayout layout;
    };

    TitleLayoutSettings settings_;
    std::optional<Kept> kept_;
    SettingsChangeWatch watch_;
};

}  // namespace wl::desktop::x11
