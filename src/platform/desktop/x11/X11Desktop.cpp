#include "platform/desktop/x11/X11Desktop.h"

#include <utility>

namespace wl::desktop::x11 {

X11Desktop::X11Desktop(DesktopRunLoop& loop, platform::Output& output, platform::Pid ownPid,
                       X11DesktopOptions options)
    : connection_(loop, std::move(options.onConnectionLost)),
      screens_(connection_, loop),
      windows_(connection_),
      eventMonitor_(connection_, loop, screens_, std::move(options.isOverOwnWindow)),
      accessibility_(connection_, windows_, loop, output, options.closeButtonSide,
                     [this] { eventMonitor_.catchUpWithPresses(); }),
      workspace_(loop, windows_, std::move(options.namer), std::move(options.services), ownPid) {
    // Everyone who follows the windows is in place: read what is there, then follow the events.
    windows_.start();
    connection_.startWatching();
}

X11Desktop::~X11Desktop() = default;

}  // namespace wl::desktop::x11
