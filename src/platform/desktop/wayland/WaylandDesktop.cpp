/*
 * Receives the Shell's events from the client and passes them to the window table, the button
 * locator's sources, the workspace, the screens and the event monitor. A window new to the table,
 * from a snapshot or a change, goes through windowShown, which introduces it to the other parts.
 * Presses and releases feed LastClick, which windowClosing then asks why a window went. The order
 * inside the handlers matters, since later calls rely on the table and the focus already being up
 * to date.
 */
#include "platform/desktop/wayland/WaylandDesktop.h"

#include <utility>

namespace wl::desktop::wayland {

// `loop` and `output` are captured by reference and must outlive the desktop. The callback given
// to accessibility_ reads client_, which is built last, so it must not be called before
// construction ends.
WaylandDesktop::WaylandDesktop(DesktopRunLoop& loop, platform::Output& output, platform::Pid ownPid,
                               platform::Pid compositorPid, WaylandDesktopOptions options)
    : accessibilityBus_(
          [&loop](std::function<void()> work) { loop.dispatchAsync(std::move(work)); },
          [&output](const std::string& reason) {
              output.writeLine(a11y::unavailableLine(reason));
          }),
      clientSideButtons_(accessibilityBus_),
      locator_(loop, options.closeButtonSide, &clientSideButtons_),
      screens_(loop),
      eventMonitor_(loop, screens_),
      accessibility_(windows_, loop, output, locator_, [this] { return missingForWatching(); }),
      workspace_(loop, std::move(options.namer), std::move(options.services),
                 // The compositor is the display server and the window manager in one.
                 std::make_shared<x11::SignalPolicy>(ownPid, 0, std::nullopt,
                                                     [compositorPid] { return compositorPid; })),
      ownPid_(ownPid),
      pressedElsewhere_(std::move(options.pressedElsewhere)),
      client_(std::make_unique<WindowWatcherClient>(*this, compositorPid)) {}

WaylandDesktop::~WaylandDesktop() {
    // Nothing may call back into the parts while they go.
    client_.reset();
}

std::optional<std::string> WaylandDesktop::missingForWatching() const {
    const std::string enable = std::string("gnome-extensions enable ") + kShellExtensionUuid;
    switch (client_->status()) {
        case WindowWatcherClient::Status::Connected:
            return std::nullopt;
        case WindowWatcherClient::Status::NoSessionBus:
            return "Wickerlane cannot reach GNOME Shell: this Wayland session has no session bus "
                   "(DBUS_SESSION_BUS_ADDRESS).";
        case WindowWatcherClient::Status::NotTheCompositor:
            return "Wickerlane ignores the program that answers as its GNOME Shell extension: it "
                   "is not GNOME Shell.";
        case WindowWatcherClient::Status::OtherRevision:
            return "Wickerlane's GNOME Shell extension is from another version of Wickerlane: "
                   "install the one that came with this version, then log out and back in.";
        // Both share the advice after the switch: until the extension answers, the user is told
        // how to enable it. Without a default case, a compiler can warn when a new status is not
        // handled.
        case WindowWatcherClient::Status::Connecting:
        case WindowWatcherClient::Status::ExtensionMissing:
            break;
    }
    return "On Wayland, Wickerlane sees windows through its GNOME Shell extension: run '" + enable +
           "' (log out and back in first if it was just installed).";
}

void WaylandDesktop::connected(const ShellSnapshot& snapshot) {
    windows_.reset(snapshot.windows);
    // What is left from an earlier connection is cleared before the loop below, which enters the
    // snapshot's windows; clearing afterwards would drop them again.
    accessibility_.registrations().clear();
    clientSideButtons_.clear();
    screens_.sizeChanged(snapshot.desktopSize);
    // Set before the loop because windowShown compares each id with it to find the focused window.
    focusWindow_ = snapshot.focusWindow;
    for (const auto& [id, window] : windows_.all()) {
        windowShown(window);
    }
}

void WaylandDesktop::disconnected() {
    // The windows did not close; Wickerlane only lost sight of them.
    windows_.clear();
    // Cleared as a whole rather than through windowGone, which would report a cause for windows
    // that are still open.
    accessibility_.registrations().clear();
    clientSideButtons_.clear();
}

void WaylandDesktop::windowChanged(const ShellWindow& window) {
    if (windows_.update(window)) {
        windowShown(window);
    } else {
        // Moved or resized: a new size lays its own title bar out anew.
        clientSideButtons_.windowChanged(window);
    }
}

void WaylandDesktop::windowShown(const ShellWindow& window) {
    clientSideButtons_.windowChanged(window);
    accessibility_.registrations().windowShown(window.id);
    workspace_.windowShown(window);
    // If the focus came before the window was shown, focusChanged found no such window and gave
    // the workspace null; this call makes up for it with the real description.
    if (window.id == focusWindow_) {
        workspace_.focusChanged(&window);
    }
}

void WaylandDesktop::windowClosing(const WindowClosing& closing) {
    // The serial tells whether another press came in between. If the click on this window had
    // serial 7 and closing.inputSerial is 8, something else was pressed later and the cause is
    // Other.
    const bool byClick = lastClick_.closed(closing.window, closing.inputSerial, closing.time);
    // Taken out of the table before the registrations hear of it, so a lookup from then on finds
    // the window gone.
    windows_.remove(closing.window);
    clientSideButtons_.windowGone(closing.window);
    accessibility_.registrations().windowGone(
        closing.window,
        byClick ? CloseRegistrations::Cause::Click : CloseRegistrations::Cause::Other);
}

void WaylandDesktop::focusChanged(WindowId window) {
    focusWindow_ = window;
    // Null when the id is 0 or the window has not been shown yet; focusWindow_ keeps the id so
    // that windowShown can catch up.
    workspace_.focusChanged(windows_.find(window));
}

void WaylandDesktop::desktopSizeChanged(platform::Size size) {
    screens_.sizeChanged(size);
}

void WaylandDesktop::leftPressed(const LeftPress& press) {
    // Recorded before the early return below, so that the last click is right for Wickerlane's own
    // windows too.
    lastClick_.pressed(press);
    // A global monitor hears of presses meant for other programs, never of those on Wickerlane's
    // own windows (its alerts; its menu's presses are not reported at all).
    const ShellWindow* window = windows_.find(press.window);
    // A press on the Shell's panel has window 0, finds no entry and so counts as elsewhere, as
    // does one on a window not in the table.
    if (window != nullptr && window->pid == ownPid_) {
        return;
    }
    eventMonitor_.leftPressed(press.location);
    if (pressedElsewhere_) {
        pressedElsewhere_();
    }
}

void WaylandDesktop::leftReleased(const LeftRelease& release) {
    lastClick_.released(release.inputSerial, release.time);
}

// Holds one handler at a time: a second call replaces the first, unlike onStatusIconApproached,
// which adds to a list.
platform::Subscription WaylandDesktop::onStatusIconPressed(
    std::function<void(platform::Point)> pressed) {
    *statusIconPressed_ = std::move(pressed);
    return platform::Subscription([weak = std::weak_ptr(statusIconPressed_)] {
        if (const auto slot = weak.lock()) {
            *slot = nullptr;
        }
    });
}

void WaylandDesktop::statusIconActivated(platform::Point menuOrigin) {
    // Empty until someone subscribes; calling an empty std::function would throw.
    if (*statusIconPressed_) {
        (*statusIconPressed_)(menuOrigin);
    }
}

}  // namespace wl::desktop::wayland
