#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "platform/desktop/a11y/CloseButtonLocation.h"

namespace wl::desktop::a11y {

class BusThread;

// Follows one window's own close button. Destroying it ends the watch: no call comes after.
class CloseButtonWatch {
public:
    virtual ~CloseButtonWatch() = default;
    // The window's surface has a new size: the application lays its title bar out anew, and the
    // location is read again (the frame must fit the new size before it is reported).
    virtual void surfaceResized(platform::Size surface) = 0;
    // What was reported does not fit the window as the window system sees it (an application
    // that laid its window out late): the location is read again.
    virtual void refresh() = 0;
};

// The title-bar close buttons of windows that draw their own title bar (client-side
// decorations: GTK 3 header bars, GTK 4, libadwaita), read from the AT-SPI 2 accessibility bus.
//
// It knows nothing of the window system: a window is asked for by its owner's pid and its
// surface size, and the answer is where the button lies inside the window's accessible frame,
// which the caller places on screen (see buttonInSurface). On X11 the client window's position
// and its _GTK_FRAME_EXTENTS place it; under Wayland the compositor's frame and buffer
// rectangles.
//
// All bus work happens on a thread of its own with a GLib main context of its own; every call is
// asynchronous with a time limit, so neither the caller's thread nor one application's windows
// ever wait for another application. Results are cached per window and kept current by the bus's
// own events (children added or removed, windows shown or hidden, applications gone) and by the
// caller's resizes.
class AccessibilityBus {
public:
    // Runs `work` on the caller's thread, later, in order. Must be callable from any thread.
    using ToCallerThread = std::function<void(std::function<void()> work)>;
    // Told once, on the caller's thread, when the bus cannot be used, with why.
    using Unavailable = std::function<void(const std::string& reason)>;
    // A window's close button found or moved (its location), or lost (none).
    using Changed = std::function<void(std::optional<CloseButtonLocation>)>;

    // How long one call may wait for its answer. An idle application answers within a
    // millisecond; a busy one gets two seconds before it is taken not to answer (nothing else
    // waits for it meanwhile).
    static constexpr std::chrono::milliseconds kCallTimeout{2000};

    // Starts connecting at once, in the background.
    AccessibilityBus(ToCallerThread toCallerThread, Unavailable unavailable,
                     std::chrono::milliseconds callTimeout = kCallTimeout);
    // Stops the bus thread; waits for nothing but its calls' cancellation.
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Follows the close button of `query`'s window. `changed` runs on the caller's thread each
    // time the location is found or changes, and with none when it is lost; never after the
    // watch is destroyed. A window whose application is not on the bus, or has no such button,
    // simply never gets a location.
    std::unique_ptr<CloseButtonWatch> watch(const WindowQuery& query, Changed changed);

private:
    class Watch;
    struct CallerSide;

    std::shared_ptr<CallerSide> callerSide_;
    std::unique_ptr<BusThread> thread_;
};

// The line that tells the user why the close buttons of windows that draw their own title bar go
// unwatched: `reason` is what the bus's Unavailable handler was told.
std::string unavailableLine(const std::string& reason);

}  // namespace wl::desktop::a11y
