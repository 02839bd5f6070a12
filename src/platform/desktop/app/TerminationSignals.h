#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "platform/Subscription.h"
#include "platform/desktop/DesktopRunLoop.h"

namespace wl::desktop::app {

// SIGTERM, SIGHUP and SIGINT are requests to quit (a logout, `kill`, Ctrl+C in a terminal), not
// failures. Their handler only writes the signal's number into a pipe; the run loop reads the pipe
// and the program quits from there, so nothing runs inside the handler that could meet the program
// in the middle of a change. One instance at a time.
class TerminationSignals {
public:
    // Installs the handlers. A signal that arrives before watch() waits in the pipe.
    TerminationSignals();
    // Puts the previous handlers back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Calls `onSignal` on the main thread with each signal received, in order, until the
    // subscription is cancelled; it must end before this object and the loop do.
    [[nodiscard]] platform::Subscription watch(DesktopRunLoop& loop,
                                               std::function<void(int signal)> onSignal);

    // "SIGTERM", "SIGHUP", "SIGINT"; "signal <n>" for any other.
    static std::string nameOf(int signal);

private:
    void readPending();

    int readEnd_ = -1;
    int writeEnd_ = -1;
    struct sigaction previous_[3]{};
    std::function<void(int)> onSignal_;
};

}  // namespace wl::desktop::app
