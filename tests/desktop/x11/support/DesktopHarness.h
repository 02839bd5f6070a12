#pragma once

#include <xcb/xcb.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/XDriver.h"
#include "support/XSession.h"

namespace wl::test {

// A fixture client on the test's desktop, with its windows once they are managed.
struct FixtureClient {
    std::unique_ptr<ChildProcess> process;
    std::vector<xcb_window_t> windows;
};

// The GTK fixture applications whose one window draws its own title bar.
enum class Toolkit { Gtk3, Gtk4 };
const char* toolkitName(Toolkit toolkit);

// One private desktop with build/wickerlane running on it, and the means to drive it.
class DesktopHarness {
public:
    explicit DesktopHarness(
        XSession::WindowManager windowManager = XSession::WindowManager::Openbox,
        std::vector<std::string> serverArguments = {},
        std::map<std::string, std::string> configFiles = {});
    // When the test failed, shows what Wickerlane wrote.
    ~DesktopHarness();

    XSession& session() { return session_; }
    XDriver& x() { return *driver_; }
    ChildProcess& wickerlane() { return *wickerlane_; }

    // Writes defaults.json: switched on, the remote configuration pointed at a closed loopback
    // port (tests send nothing off this machine), plus `settings`. Call before startWickerlane().
    void writeSettings(const nlohmann::json& settings = nlohmann::json::object());
    // Starts Wickerlane and returns once it tracks applications and records presses. Clients
    // started after it are observed when they come to the front.
    void startWickerlane();

    // Starts Wickerlane without waiting for anything (on a desktop where it may not track), with
    // `extra` added to its environment.
    void launchWickerlane(const std::map<std::string, std::string>& extra = {});
    // Launches the program at `path` in place of the build's own Wickerlane from now on (a
    // benchmark's baseline build).
    void useWickerlaneExecutable(std::string path) { executable_ = std::move(path); }

    // Starts the fixture client and waits until the window manager manages all its windows.
    FixtureClient startFixture(std::vector<std::string> arguments = {}, int windows = 1);
    // Starts any X client whose one window has WM_CLASS class `wmClass`, and waits until managed.
    FixtureClient startClient(std::vector<std::string> argv);
    // Starts a GTK fixture (class `wmClass`) with `environment` added to the desktop's, and waits
    // until its window is managed.
    FixtureClient startGtkFixture(Toolkit toolkit, const std::string& wmClass,
                                  std::vector<std::string> arguments = {},
                                  const std::map<std::string, std::string>& environment = {});
    // Where the GTK fixture's title-bar button `which` ("close", "minimize", "end") lies now, from
    // the lines it wrote last and its window's position.
    ScreenRect gtkButton(const FixtureClient& client, const std::string& which);

    // Waits for the line Wickerlane writes when it registers the application's close button.
    bool waitForObservation(const std::string& name);
    // Until a rebuild registers the close button of `name`: an observation that is not followed
    // by "Could not find close button" (a window that draws its own title bar has its button
    // once the accessibility bus told where it is). Brings rebuilds by barriers.
    bool waitForCloseButton(const std::string& name);
    // Proof that Wickerlane has handled every X event caused so far: a new client appears after
    // them, and Wickerlane observes it (it is activated, so all observers are rebuilt).
    void barrier();

    // Presses and releases the left button in the middle of the window's real close button (as
    // measured on the window manager's default theme).
    void clickCloseButton(xcb_window_t window);
    // Clicks the close button until the window manager takes the window away (at most three
    // times): Mutter ignores presses on the frame of a window it has not painted yet, which only a
    // program clicks fast enough to meet. False when the window stayed.
    bool closeWithButton(xcb_window_t window);
    // The middle of that button.
    std::pair<int, int> closeButtonCenter(xcb_window_t window);

private:
    XSession session_;
    std::unique_ptr<XDriver> driver_;
    std::unique_ptr<ChildProcess> wickerlane_;
    std::string executable_ = WICKERLANE_EXECUTABLE;
    void waitForMappedWindows(FixtureClient& client, int windows);

    FixtureClient sentinel_;
    std::vector<FixtureClient> markers_;
};

// Writes `configHome`/wickerlane/defaults.json: switched on, the remote configuration pointed at a
// closed loopback port (tests send nothing off this machine), plus `settings`.
void writeTestSettings(const std::filesystem::path& configHome, const nlohmann::json& settings);

// "DEBUG: Observing close button for app 'NAME'" and the other lines the system writes.
std::string observingLine(const std::string& name);
std::string terminatedLine(const std::string& name);
std::string callbackPrefix(const std::string& name);
std::string noCloseButtonLine(const std::string& name);
inline constexpr const char* kClickNotWithinBounds = "DEBUG: Click not within bounds";
// Whether `lines` show a rebuild that registered the close button of `name`: an observation not
// followed by "Could not find close button".
bool registeredCloseButton(const std::vector<std::string>& lines, const std::string& name);
// Whether `wickerlane` registers the close button of `name`, looking again after each call of
// `barrier` (after one, every line of the rebuilds before it has been written).
bool waitForRegisteredCloseButton(const ChildProcess& wickerlane, const std::string& name,
                                  const std::function<void()>& barrier);
// Whether a child ended by SIGTERM, as Wickerlane asks applications to quit.
bool killedBySigterm(const std::optional<ExitStatus>& status);
// Whether any of `lines` starts with `prefix`.
bool anyLineStartsWith(const std::vector<std::string>& lines, const std::string& prefix);
// "0x400000", as the fixture client reports its windows.
std::string hexId(xcb_window_t window);

}  // namespace wl::test
