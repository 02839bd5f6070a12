#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace wl::test {

// A private desktop for one test: an Xvfb of its own (display number read from -displayfd, which
// is also the readiness signal), optionally Openbox (ready once it announces itself through
// _NET_SUPPORTING_WM_CHECK), and a temporary home with its own XDG directories.
class XSession {
public:
    enum class WindowManager { Openbox, None };
    // `serverArguments` go to Xvfb as well (for example "-extension", "RECORD").
    explicit XSession(WindowManager windowManager = WindowManager::Openbox,
                      std::vector<std::string> serverArguments = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configHome() const { return home_ / ".config"; }
    // The environment for programs on this desktop: nothing inherited but PATH.
    std::map<std::string, std::string> environment() const;

    // Ends the X server (the display goes away under its clients).
    void stopXServer();

private:
    void startOpenbox();

    std::filesystem::path home_;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace wl::test
