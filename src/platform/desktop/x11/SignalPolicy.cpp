/*
 * Decides whether the process behind a window may be signalled, returning the first reason against
 * it or none. The tests on the owner record come first, then the proof of ownership, then walks up
 * the parent chains in /proc from this process, the X server and the window manager; an owner
 * found on one of those chains is refused.
 */
#include "platform/desktop/x11/SignalPolicy.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/desktop/x11/XServerConnections.h"

namespace wl::desktop::x11 {

platform::Pid parentOf(platform::Pid pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return 0;
    }
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // For "42 (a) b) S 7 ..." the last parenthesis leaves " S 7 ...", so the state is S and the
    // parent 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    platform::Pid parent = 0;
    rest >> state >> parent;
    // The 0 for an unparsable line also ends the walk in isSelfOrAncestorOf.
    return rest ? parent : 0;
}

bool isSelfOrAncestorOf(platform::Pid pid, platform::Pid descendant) {
    // Bounded: a process tree is never this deep, and a race cannot make the walk loop forever.
    for (int depth = 0; depth < 256 && descendant > 0; ++depth) {
        // Compared before stepping up, so a process counts as its own ancestor.
        if (descendant == pid) {
            return true;
        }
        descendant = parentOf(descendant);
    }
    return false;
}

SignalPolicy::SignalPolicy(platform::Pid ownPid, platform::Pid serverPid,
                           std::optional<int> display,
                           std::function<platform::Pid()> windowManagerPid)
    : ownPid_(ownPid),
      serverPid_(serverPid),
      display_(display),
      windowManagerPid_(std::move(windowManagerPid)) {}

std::optional<std::string> SignalPolicy::refusal(const WindowOwner& owner) const {
    const std::string process = "process " + std::to_string(owner.pid);
    if (!owner.otherHost.empty()) {
        return "its window comes from another computer ('" + owner.otherHost + "')";
    }
    if (owner.pid <= 0) {
        return std::string("no process is known to own its window");
    }
    if (owner.pid == ownPid_) {
        return std::string("it is Wickerlane itself");
    }
    if (owner.pid == 1) {
        return std::string("process 1 is the system's first process");
    }
    // An owner proven by the X server skips this test. A mere claim needs a known local display
    // and a connection to it; without a display number every claim is refused.
    if (owner.proof == OwnerProof::Claim &&
        !(display_ && holdsConnectionToDisplay(owner.pid, *display_))) {
        return "its window names " + process +
               ", which the X server cannot confirm and which holds no connection to it";
    }
    if (isSelfOrAncestorOf(owner.pid, ownPid_)) {
        return process + " started Wickerlane";
    }
    // An unknown server process (0) skips this test instead of refusing.
    if (serverPid_ > 0 && isSelfOrAncestorOf(owner.pid, serverPid_)) {
        return process + " is the X server or started it";
    }
    // Asked at each call rather than stored, since the window manager can be replaced while this
    // object lives.
    const platform::Pid windowManager = windowManagerPid_ ? windowManagerPid_() : 0;
    if (windowManager > 0 && isSelfOrAncestorOf(owner.pid, windowManager)) {
        return process + " is the window manager or started it";
    }
    return std::nullopt;
}

}  // namespace wl::desktop::x11
