/*
 * Builds the X11 backend around a single connection and then starts the flow of events. Members
 * are initialized in the order the header declares them, so a part can take references to those
 * before it, and they are destroyed in reverse, while what they refer to still exists.
 */
#include "platform/desktop/x11/X11Desktop.h"

#include <cstdlib>
#include <utility>

#include "platform/desktop/x11/WindowFacts.h"
#include "platform/desktop/x11/XServerConnections.h"

namespace wl::desktop::x11 {

// The lambda given to the signal policy reads windows_, which is constructed later, so it may run
// only after that. An unset DISPLAY is passed on as an empty string, because getenv returns null
// for it.
X11Desktop::X11Desktop(DesktopRunLoop& loop, platform::Output& output, platform::Pid ownPid,
                       X11DesktopOptions options)
    : connection_(loop, std::move(options.onConnectionLost)),
      signalPolicy_(std::make_shared<SignalPolicy>(
          ownPid, connection_.serverPid(),
          localDisplayNumber(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : ""),
          [this] { return readClientPid(connection_, windows_.windowManagerWindow()); })),
      screens_(connection_, loop),
      windows_(connection_),
      timeline_(connection_, loop),
      eventMonitor_(timeline_, screens_, std::move(options.isOverOwnWindow)),
      accessibilityBus_(
          [&loop](std::function<void()> work) { loop.dispatchAsync(std::move(work)); },
          [&output](const std::string& reason) {
              output.writeLine(a11y::unavailableLine(reason));
          }),
      clientSideButtons_(connection_, windows_, accessibilityBus_),
      accessibility_(connection_, windows_, clientSideButtons_, timeline_, loop, output,
                     options.closeButtonSide),
      workspace_(loop, windows_, std::move(options.namer), std::move(options.services),
                 signalPolicy_) {
    // Everyone who follows the windows is in place: read what is there, then follow the events.
    windows_.start();
    connection_.startWatching();
}

X11Desktop::~X11Desktop() = default;

}  // namespace wl::desktop::x11
