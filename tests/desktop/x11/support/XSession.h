#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace wl::test {

// A private desktop for one test: an Xvfb of its own (display number read from -displayfd, which
// is also the readiness signal), optionally a window manager (ready once it manages a window of
// the session's own), a private session bus for the window managers that want one, and a
// temporary home with its own XDG directories.
class XSession {
public:
    enum class WindowManager { Openbox, Xfwm4, Marco, Mutter, KWin, Pekwm, Ctwm, None };
    // "Openbox", "Xfwm4", ...: for test names and messages.
    static const char* nameOf(WindowManager windowManager);
    // `serverArguments` go to Xvfb as well (for example "-extension", "RECORD"); `configFiles`
    // (path under the config home, content) are written before the window manager starts.
    explicit XSession(WindowManager windowManager = WindowManager::Openbox,
                      std::vector<std::string> serverArguments = {},
                      std::map<std::string, std::string> configFiles = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    WindowManager windowManager() const { return windowManagerKind_; }
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configHome() const { return home_ / ".config"; }
    // The environment for programs on this desktop: nothing inherited but PATH.
    std::map<std::string, std::string> environment() const;

    // Gives the desktop a session bus of its own, which starts the accessibility bus when a program
    // asks for it; programs started afterwards find it in their environment. Without it, programs
    // on this desktop have no session bus. Does nothing when the desktop has one already.
    void startSessionBus();

    // Ends the X server (the display goes away under its clients).
    void stopXServer();

private:
    void startOpenbox();
    void startWindowManager(WindowManager windowManager);
    // Until the window manager has taken a window of ours into its care (WM_STATE set).
    void waitUntilManaging();

    std::filesystem::path home_;
    std::string display_;
    WindowManager windowManagerKind_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> sessionBus_;
    std::string busAddress_;
    std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace wl::test
