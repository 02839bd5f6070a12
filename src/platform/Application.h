#pragma once

#include <functional>

#include "platform/Pid.h"

namespace wl::platform {

enum class ActivationPolicy { Regular, Accessory };

// The shared application object: owns the event loop.
class Application {
public:
    virtual ~Application() = default;

    // Runs the event loop. `didFinishLaunching` is called once on the main thread when launching
    // has finished. Returns when the application terminates, with the process exit status
    // (0 for an ordinary quit; non-zero when the platform lost something it cannot live without,
    // such as its display connection). A platform whose loop is driven from outside (the
    // simulated desktop) calls `didFinishLaunching` and returns 0 at once.
    virtual int run(std::function<void()> didFinishLaunching) = 0;

    // Accessory: a status item and menus only, no taskbar/dock entry, no main window.
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;

    // The ordinary termination (the menu's Quit). Makes `run` return; never fails.
    virtual void terminate() = 0;

    // This process's own identifier, so that it is never asked to quit itself.
    virtual Pid ownProcessIdentifier() const = 0;
};

}  // namespace wl::platform
