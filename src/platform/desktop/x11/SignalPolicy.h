#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Pid.h"

namespace wl::desktop::x11 {

// How the process owning a window was learned.
enum class OwnerProof {
    // The X server's own answer (X-Resource): the process at the other end of the connection.
    XServer,
    // Only the client's word (_NET_WM_PID), which any client can set to any number.
    Claim,
};

// Who owns a window, as far as it can be told.
struct WindowOwner {
    platform::Pid pid = 0;  // 0 when no local process can be named
    OwnerProof proof = OwnerProof::Claim;
    // The computer WM_CLIENT_MACHINE names when it is not this one (a window forwarded over ssh);
    // empty otherwise. Comes from the client: never printable as it is.
    std::string otherHost;
};

// Which processes may be asked to quit as the owner of a window: never one that is not proven to
// own it, never the first process, and never Wickerlane, the X server, the window manager or any
// process that started one of them (closing the terminal Wickerlane runs in must not end it this
// way, nor the session). Asked at the moment of terminating, so the answer is current.
class SignalPolicy {
public:
    // `display` is the local display number (none over the network: claims cannot be checked);
    // `serverPid` the X server's process (0 when unknown); `windowManagerPid` answers the window
    // manager's process now (0 when unknown).
    SignalPolicy(platform::Pid ownPid, platform::Pid serverPid, std::optional<int> display,
                 std::function<platform::Pid()> windowManagerPid);

    // Why `owner` may not be signalled, completing "Could not terminate app 'X': ..."; none when it
    // may.
    std::optional<std::string> refusal(const WindowOwner& owner) const;

private:
    platform::Pid ownPid_;
    platform::Pid serverPid_;
    std::optional<int> display_;
    std::function<platform::Pid()> windowManagerPid_;
};

// The parent of a process; 0 when it cannot be read (gone, or the first process).
platform::Pid parentOf(platform::Pid pid);

// Whether `pid` is `descendant` or one of the processes that started it.
bool isSelfOrAncestorOf(platform::Pid pid, platform::Pid descendant);

}  // namespace wl::desktop::x11
