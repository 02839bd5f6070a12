/*
 * Builds a private X desktop and takes it down again. The constructor makes a temporary home,
 * starts Xvfb, learns the display number through a pipe, and only then starts a window manager and
 * blocks until it is ready. Openbox reports through a FIFO; the other managers get a session bus
 * first and must then manage a probe window. environment() is rebuilt on each call from home_,
 * display_ and busAddress_, so the order of the starts decides what each child process sees.
 * Failures at start are thrown as std::runtime_error.
 */
#include "support/XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/LeftoverProcesses.h"
#include "support/XTestConnection.h"

namespace wl::test {

namespace {

// Collects bytes until a newline, because a pipe may deliver the number in pieces: "9" and then
// "9\n" give ":99". The whole loop shares one deadline, so slow pieces do not extend the wait.
std::string readDisplayNumber(int fd, const Deadline& deadline) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, deadline.remainingMs()) <= 0) {
            throw std::runtime_error("Xvfb did not report its display");
        }
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read of 0 means that no write end is open any more. This shows Xvfb's exit only
        // because the constructor has closed its own copy of the write end.
        if (n <= 0) {
            throw std::runtime_error("Xvfb ended before reporting its display");
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return ":" + text.substr(0, text.find('\n'));
}

}  // namespace

const char* XSession::nameOf(WindowManager windowManager) {
    switch (windowManager) {
        case WindowManager::Openbox:
            return "Openbox";
        case WindowManager::Xfwm4:
            return "Xfwm4";
        case WindowManager::Marco:
            return "Marco";
        case WindowManager::Mutter:
            return "Mutter";
        case WindowManager::KWin:
            return "KWin";
        case WindowManager::Pekwm:
            return "Pekwm";
        case WindowManager::Ctwm:
            return "Ctwm";
        case WindowManager::None:
            return "None";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

XSession::XSession(WindowManager windowManager, std::vector<std::string> serverArguments,
                   std::map<std::string, std::string> configFiles)
    : windowManagerKind_(windowManager) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/wickerlane-x11-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a temporary home");
    }
    home_ = pattern;
    std::filesystem::create_directories(home_ / ".config");
    std::filesystem::create_directories(home_ / ".local/share/applications");
    std::filesystem::create_directories(home_ / "runtime");
    // XDG_RUNTIME_DIR is required to be accessible to its owner alone; programs may refuse or
    // complain about wider permissions.
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    for (const auto& [path, content] : configFiles) {
        // The path must be relative: joining an absolute one would drop the config home and write
        // outside it.
        const auto file = configHome() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }

    int ready[2];
    // Close-on-exec keeps both ends out of unrelated child processes; a write end held open
    // elsewhere would hide the end of file that readDisplayNumber() relies on.
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    // With -displayfd Xvfb picks a free display number itself, so sessions running side by side do
    // not collide.
    std::vector<std::string> xvfb{"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                  "-screen",   "0",          "1280x800x24",
                                  "-nolisten", "tcp"};
    xvfb.insert(xvfb.end(), serverArguments.begin(), serverArguments.end());
    // display_ is still empty here, so this environment carries no DISPLAY.
    xvfb_ = std::make_unique<ChildProcess>(xvfb, environment(), ChildProcess::Stderr::Capture,
                                           std::vector<int>{ready[1]});
    ::close(ready[1]);
    try {
        display_ = readDisplayNumber(ready[0], Deadline());
    } catch (...) {
        ::close(ready[0]);
        throw;
    }
    ::close(ready[0]);

    // Must come after display_ is set: environment() adds DISPLAY only then, and a window manager
    // cannot connect without it.
    if (windowManager == WindowManager::Openbox) {
        startOpenbox();
    } else if (windowManager != WindowManager::None) {
        startWindowManager(windowManager);
    }
}

void XSession::startSessionBus() {
    if (sessionBus_) {
        return;
    }
    // The window managers of the big desktops find their settings and shortcut services there.
    // What it starts (the accessibility bus's launcher reads its GSettings schemas) needs the
    // system's data directories.
    auto busEnvironment = environment();
    // environment() points this variable into the temporary home; with it unset, programs fall
    // back to the standard system directories.
    busEnvironment.erase("XDG_DATA_DIRS");
    // Without forking, the daemon stays the direct child that sessionBus_ holds, so it can be
    // ended with the session.
    sessionBus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + (home_ / "bus").string(),
                                 "--print-address"},
        busEnvironment, ChildProcess::Stderr::Capture);
    // Any line will do, as the address is the first thing --print-address writes; it also shows
    // that the bus is listening.
    const auto address = sessionBus_->waitForLine([](const std::string&) { return true; });
    if (!address) {
        throw std::runtime_error("the session bus did not start");
    }
    busAddress_ = *address;
}

void XSession::startWindowManager(WindowManager windowManager) {
    std::vector<std::string> argv;
    switch (windowManager) {
        case WindowManager::Xfwm4:
            argv = {"xfwm4", "--compositor=off", "--sm-client-disable"};
            break;
        case WindowManager::Marco:
            argv = {"marco", "--no-composite", "--sm-disable"};
            break;
        case WindowManager::Mutter:
            argv = {"mutter", "--x11", "--replace", "--sm-disable"};
            break;
        case WindowManager::KWin:
            argv = {"kwin_x11", "--replace"};
            break;
        case WindowManager::Pekwm:
            argv = {"pekwm"};
            break;
        case WindowManager::Ctwm:
            argv = {"ctwm", "-W"};
            break;
        default:
            return;
    }
    // Comes before environment() is called below, so that the manager's copy already holds the bus
    // address.
    startSessionBus();
    // They find their themes, schemas and plugins through the system's data directories.
    auto managerEnvironment = environment();
    managerEnvironment.erase("XDG_DATA_DIRS");
    windowManager_ =
        std::make_unique<ChildProcess>(argv, managerEnvironment, ChildProcess::Stderr::Capture);
    waitUntilManaging();
}

// Maps a small probe window on a connection of its own and waits until the manager sets WM_STATE
// on it.
void XSession::waitUntilManaging() {
    // A window manager may announce itself before it handles map requests; a window it has given
    // WM_STATE is one it manages.
    XTestConnection x(display_);
    const xcb_atom_t wmState = x.atom("WM_STATE");
    const xcb_window_t probe = xcb_generate_id(x.raw());
    // Property events on the probe wake the wait as soon as WM_STATE is written, rather than at
    // the end of a slice.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, probe, x.root(), 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    const Deadline deadline(std::chrono::seconds(30));
    const auto managed = [&] {
        // Mapped again and again: a request made before the manager selected its events is lost.
        xcb_map_window(x.raw(), probe);
        auto* reply = xcb_get_property_reply(
            x.raw(), xcb_get_property(x.raw(), 0, probe, wmState, XCB_ATOM_ANY, 0, 2), nullptr);
        // A missing property still brings a reply, with a value length of 0; a null reply means
        // that the request failed.
        const bool has = reply != nullptr && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return has;
    };
    bool ready = false;
    // Waits in slices of 200 ms within the 30 seconds. Each new slice maps the probe again, and
    // between slices a manager that has exited ends the loop early.
    while (!ready && !deadline.passed() && windowManager_->isRunning()) {
        ready = x.waitUntil(managed, Deadline(std::chrono::milliseconds(200)));
    }
    // Removed on success and failure alike, so that tests do not find the probe among the windows.
    xcb_destroy_window(x.raw(), probe);
    x.sync();
    if (!ready) {
        throw std::runtime_error(std::string(nameOf(windowManagerKind_)) + " did not start: " +
                                 windowManager_->capturedStderr().substr(0, 2000));
    }
}

void XSession::startOpenbox() {
    // Openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it handles map requests; a window
    // mapped in between is never managed. Its startup command runs once it is ready: that command
    // writes to a FIFO the test waits on.
    const auto fifo = home_ / "openbox-ready";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the readiness FIFO");
    }
    // Opened before Openbox starts, and non-blocking, since a blocking open for reading would wait
    // here for a writer.
    const int ready = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Openbox finds its theme through the system's data directories.
    auto openboxEnvironment = environment();
    openboxEnvironment.erase("XDG_DATA_DIRS");
    windowManager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup",
                                 "sh -c 'echo ready > \"" + fifo.string() + "\"'"},
        openboxEnvironment, ChildProcess::Stderr::Capture);
    const Deadline deadline;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{ready, POLLIN, 0};
        char buffer[16];
        if (::poll(&p, 1, deadline.remainingMs()) <= 0) {
            ::close(ready);
            throw std::runtime_error("Openbox did not start");
        }
        const ssize_t n = ::read(ready, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 && !windowManager_->isRunning()) {
            ::close(ready);
            throw std::runtime_error("Openbox ended at start");
        }
    }
    ::close(ready);
}

// The window manager and the bus go first, while their display still exists; the home is removed
// last, once the programs using it have been ended.
XSession::~XSession() {
    windowManager_.reset();
    sessionBus_.reset();
    // What the desktop's programs left running ends with it, the X server among them: the
    // accessibility bus's launcher, for one, dies with its display and leaves its bus behind.
    endProcessesOfHome(home_);
    xvfb_.reset();
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::map<std::string, std::string> XSession::environment() const {
    std::map<std::string, std::string> env;
    if (const char* path = std::getenv("PATH")) {
        env["PATH"] = path;
    }
    env["HOME"] = home_.string();
    env["XDG_CONFIG_HOME"] = (home_ / ".config").string();
    env["XDG_DATA_HOME"] = (home_ / ".local/share").string();
    // The constructor creates no such directory, so programs do not pick up data installed on the
    // machine unless a caller erases this entry.
    env["XDG_DATA_DIRS"] = (home_ / "system-data").string();
    env["XDG_RUNTIME_DIR"] = (home_ / "runtime").string();
    env["LANG"] = "C.UTF-8";
    if (!busAddress_.empty()) {
        env["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
    }
    if (!display_.empty()) {
        env["DISPLAY"] = display_;
        // Keeps Qt programs on this X display, whatever platform they would choose by default.
        env["QT_QPA_PLATFORM"] = "xcb";
    }
    // A sanitized run passes its settings (and its suppressions of system libraries) on.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* options = std::getenv(name)) {
            env[name] = options;
        }
    }
    return env;
}

// Waits for the exit after SIGTERM, so a caller can go on to check how clients behave without a
// server. xvfb_ is kept until the destructor resets it.
void XSession::stopXServer() {
    if (xvfb_) {
        xvfb_->kill(SIGTERM);
        xvfb_->waitForExit();
    }
}

}  // namespace wl::test
