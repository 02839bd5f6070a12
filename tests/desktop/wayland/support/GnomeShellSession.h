#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/ChildProcess.h"
#include "support/SessionBus.h"

namespace wl::test {

// A private headless GNOME Shell session for one test program: a system bus and a session bus of
// its own, a temporary home holding the tests' build of Wickerlane's Shell extension (with the
// test driver: a virtual pointer and keyboard, screenshots), and gnome-shell --headless on
// Wayland with Xwayland on demand. Ready once the driver owns its bus name, which it takes after
// the Shell has started and closed the overview it opens at start.
class GnomeShellSession {
public:
    struct Options {
        // GSettings org.gnome.desktop.wm.preferences button-layout.
        std::string buttonLayout = "appmenu:minimize,close";
    };
    GnomeShellSession();
    explicit GnomeShellSession(Options options);
    // Ends the Shell and both buses, and removes the home.
    ~GnomeShellSession();
    GnomeShellSession(const GnomeShellSession&) = delete;
    GnomeShellSession& operator=(const GnomeShellSession&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configHome() const { return home_ / ".config"; }
    // What a program of this session gets: the Wayland and X11 displays, both buses, the home
    // and its XDG directories, and PATH; nothing else is inherited.
    std::map<std::string, std::string> environment() const;
    const std::string& sessionBusAddress() const { return sessionBusAddress_; }
    // The gnome-shell process.
    pid_t shellPid() const { return shell_->pid(); }
    SessionBus& bus() { return *bus_; }
    // Where the Shell's output goes; shown when a test fails.
    const std::filesystem::path& shellLog() const { return shellLog_; }
    // Everything the Shell wrote so far.
    std::string shellOutput() const;

    // Sets GSettings org.gnome.desktop.wm.preferences button-layout for the whole session.
    void setButtonLayout(const std::string& layout);

    // Starts or stops hearing what the extension reports (the session starts subscribed; waits on
    // the extension's signals need it).
    void subscribe();
    void unsubscribe();

    // Switches Wickerlane's extension off or on through the Shell's own extension service, and
    // returns once it is gone, or back and ready.
    void setExtensionEnabled(bool enabled);

private:
    std::map<std::string, std::string> baseEnvironment() const;
    void writeSettings(const Options& options);
    void installExtension();
    std::string startBus(const std::string& kind, std::unique_ptr<ChildProcess>& daemon);
    void startShell();

    std::filesystem::path root_;
    std::filesystem::path home_;
    std::filesystem::path runtimeDir_;
    std::filesystem::path shellLog_;
    std::unique_ptr<ChildProcess> systemBus_;
    std::unique_ptr<ChildProcess> sessionBusDaemon_;
    std::string systemBusAddress_;
    std::string sessionBusAddress_;
    std::unique_ptr<ChildProcess> shell_;
    std::unique_ptr<SessionBus> bus_;
    std::map<std::string, std::string> displays_;
};

}  // namespace wl::test
