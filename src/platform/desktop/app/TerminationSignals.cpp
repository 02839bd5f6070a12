#include "platform/desktop/app/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace wl::desktop::app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler's only way out; set before the handlers are installed and cleared after they are
// taken away.
volatile sig_atomic_t signalPipe = -1;

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to quit; losing a repeat of it changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &number, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the signals keep their default action: the process still ends
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    signalPipe = writeEnd_;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &previous_[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (writeEnd_ < 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    signalPipe = -1;
    ::close(writeEnd_);
    ::close(readEnd_);
}

platform::Subscription TerminationSignals::watch(DesktopRunLoop& loop,
                                                 std::function<void(int)> onSignal) {
    onSignal_ = std::move(onSignal);
    return loop.watchReadable(readEnd_, [this] { readPending(); });
}

void TerminationSignals::readPending() {
    unsigned char numbers[16];
    const ssize_t count = ::read(readEnd_, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i) {
        if (onSignal_) {
            onSignal_(numbers[i]);
        }
    }
}

std::string TerminationSignals::nameOf(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace wl::desktop::app
