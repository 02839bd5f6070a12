#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/desktop/wayland/ShellWindow.h"
#include "support/ChildProcess.h"
#include "support/DesktopHarness.h"
#include "support/GnomeShellSession.h"
#include "support/ShellDriver.h"

namespace wl::test {

// A client of the test's on the Shell's desktop.
struct ShellClient {
    std::unique_ptr<ChildProcess> process;
};

// build/wickerlane running on a shared headless GNOME Shell session, and the means to drive it.
// Everything it starts ends with it, so the next test finds the desktop empty again.
class GnomeDesktop {
public:
    explicit GnomeDesktop(GnomeShellSession& session);
    // When the test failed, shows what Wickerlane and the Shell wrote.
    ~GnomeDesktop();

    GnomeShellSession& session() { return session_; }
    ShellDriver& shell() { return driver_; }
    ChildProcess& wickerlane() { return *wickerlane_; }

    // Writes defaults.json: switched on, no update check leaving the machine, plus `settings`
    // (the desktop starts with none added).
    void writeSettings(const nlohmann::json& settings = nlohmann::json::object());
    // Starts Wickerlane without waiting for anything.
    void launchWickerlane();
    // Starts Wickerlane and returns once it tracks applications and records presses.
    void startWickerlane();

    // Starts the X11 fixture client (under Xwayland) and waits until the Shell shows its window.
    // The client ends with the object returned.
    [[nodiscard]] ShellClient startX11Fixture(std::vector<std::string> arguments = {});
    // Starts a GTK fixture as a Wayland client whose window draws its own title bar (app id
    // `appId`), and waits until the Shell shows its window. The client ends with the object
    // returned.
    [[nodiscard]] ShellClient startGtkFixture(Toolkit toolkit, const std::string& appId);
    // The middle of the GTK fixture's title-bar button `which` ("close", "minimize") on the
    // desktop: where the fixture said it is in its window's surface, which is the Shell's buffer.
    std::pair<double, double> gtkButtonCenter(const ShellClient& client, const std::string& which);
    // The client's one window as the Shell describes it now (the Shell places a window after its
    // first frame, so ask again before pointing at it).
    desktop::wayland::ShellWindow windowOf(const ShellClient& client);

    bool waitForObservation(const std::string& name);
    // Until a rebuild registers the close button of `name` (a window that draws its own title bar
    // has its button once the accessibility bus told where it is). Brings rebuilds by barriers.
    bool waitForCloseButton(const std::string& name);
    // Proof that Wickerlane has handled everything the Shell reported so far: a new client
    // appears after it, and Wickerlane observes it.
    void barrier();

private:
    // Waits until the Shell shows the window of `client`, which wrote "mapped ..." first.
    ShellClient shown(ShellClient client);

    GnomeShellSession& session_;
    ShellDriver driver_;
    std::unique_ptr<ChildProcess> wickerlane_;
    std::vector<ShellClient> helpers_;
};

}  // namespace wl::test
