#pragma once

#include <functional>

#include "platform/RunLoop.h"
#include "platform/Subscription.h"

namespace wl::desktop {

// The main thread's loop as the desktop backends need it: the seam's run loop, plus the two things
// an event source living on a file descriptor needs (the X connection, a process's pidfd).
class DesktopRunLoop : public platform::RunLoop {
public:
    // Whether `source` is on the loop now. A backend asks this right before delivering a callback,
    // so that a source removed after its event was queued delivers nothing.
    virtual bool isOnRunLoop(const platform::RunLoopSource& source) const = 0;

    // Calls `onReadable` on the main thread whenever `fd` has data (level-triggered: as long as the
    // callback leaves data unread, it is called again). The subscription stops the watch; it may be
    // cancelled from inside the callback. The fd stays owned by the caller, who cancels the watch
    // before closing it. An inactive subscription when the fd is negative or cannot be watched.
    virtual platform::Subscription watchReadable(int fd, std::function<void()> onReadable) = 0;
};

}  // namespace wl::desktop
