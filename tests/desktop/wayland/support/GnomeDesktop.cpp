/*
 * Runs one test's desktop on a shared GNOME Shell session: it starts Wickerlane and client
 * programs as child processes, and follows them through their output lines and through what the
 * Shell reports on the bus. A client is handed to the test only after its window is mapped and the
 * Shell describes it. Wickerlane has to be launched before anything waits for an observation or a
 * barrier, since both read its output. Setup that fails throws, while the plain waits return false
 * for the test to assert on.
 */
#include "support/GnomeDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/desktop/wayland/WindowWatcherProtocol.h"
#include "support/DesktopHarness.h"
#include "support/ThreadStacks.h"

namespace wl::test {

// Keeps a reference to the session and builds the driver on its bus, so the session must outlive
// this object.
GnomeDesktop::GnomeDesktop(GnomeShellSession& session) : session_(session), driver_(session.bus()) {
    // The home is shared by every test of the program: start from the same settings each time.
    writeSettings();
}

// The body runs before the members are destroyed, so Wickerlane and the helper clients are still
// there for the screenshot and the report.
GnomeDesktop::~GnomeDesktop() {
    if (::testing::Test::HasFailure()) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string shot = std::string(WICKERLANE_ARTIFACT_DIR) + "/failed-" +
                                 (test != nullptr ? test->name() : "test") + ".png";
        // An exception leaving a destructor would end the whole test program, so a failed
        // screenshot is only noted and the rest of the report still follows.
        try {
            driver_.screenshot(shot);
            std::cerr << "--- the desktop when the test failed: " << shot << "\n";
        } catch (const std::exception& e) {
            std::cerr << "--- no screenshot: " << e.what() << "\n";
        }
    }
    if (wickerlane_ && ::testing::Test::HasFailure()) {
        wickerlane_->readAvailable();
        std::cerr << "--- Wickerlane's output:\n";
        for (const auto& line : wickerlane_->lines()) {
            std::cerr << line.substr(0, 300) << "\n";
        }
        endForReport(*wickerlane_, std::cerr);
        std::cerr << "--- and on stderr:\n" << wickerlane_->capturedStderr().substr(0, 4000);
        // The end of the Shell's output matters here, so the last 4000 characters are printed:
        // 10000 characters start at 6000. Shorter output starts at 0, which also keeps the
        // unsigned subtraction from wrapping.
        const std::string shell = session_.shellOutput();
        std::cerr << "--- the Shell's last output:\n"
                  << shell.substr(shell.size() > 4000 ? shell.size() - 4000 : 0);
    }
}

void GnomeDesktop::writeSettings(const nlohmann::json& settings) {
    writeTestSettings(session_.configHome(), settings);
}

// Returns without waiting for tracking to begin. Calling it again creates the new process before
// the previous one is destroyed.
void GnomeDesktop::launchWickerlane() {
    wickerlane_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{WICKERLANE_EXECUTABLE},
                                       session_.environment(), ChildProcess::Stderr::Capture);
}

void GnomeDesktop::startWickerlane() {
    // Tracking starts with a rebuild that observes every running application and installs the
    // press monitor in the same turn: once a client there before is observed, presses count.
    helpers_.push_back(startX11Fixture({"--class", "Sentinel"}));
    launchWickerlane();
    if (!waitForObservation("Sentinel")) {
        throw std::runtime_error("Wickerlane did not start tracking");
    }
}

ShellClient GnomeDesktop::startX11Fixture(std::vector<std::string> arguments) {
    std::vector<std::string> argv{WICKERLANE_FIXTURE_CLIENT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return shown(ShellClient{std::make_unique<ChildProcess>(argv, session_.environment())});
}

ShellClient GnomeDesktop::startGtkFixture(Toolkit toolkit, const std::string& appId) {
    // A copy, so the change below affects this client alone and not the session's environment.
    auto environment = session_.environment();
    environment.erase("XDG_DATA_DIRS");  // GTK finds its schemas and icons in the system's
    return shown(ShellClient{std::make_unique<ChildProcess>(
        std::vector<std::string>{
            toolkit == Toolkit::Gtk3 ? WICKERLANE_CSD_GTK3_CLIENT : WICKERLANE_CSD_GTK4_CLIENT,
            "--wayland", "--class", appId},
        environment)});
}

// Takes the client over and hands it back once it is usable. If a wait fails, the exception
// destroys the client along with its process object.
ShellClient GnomeDesktop::shown(ShellClient client) {
    if (!client.process->waitForLine(
            [](const std::string& l) { return l.starts_with("mapped "); })) {
        throw std::runtime_error("the fixture client mapped no window");
    }
    // The Shell describes a window once its first frame is drawn, and tells its subscribers.
    const bool described =
        session_.bus().waitUntil([&] { return !driver_.windowsOf(client.process->pid()).empty(); },
                                 desktop::wayland::kWatcherInterface, "WindowChanged");
    if (!described) {
        throw std::runtime_error("the Shell never showed the client's window");
    }
    return client;
}

std::pair<double, double> GnomeDesktop::gtkButtonCenter(const ShellClient& client,
                                                        const std::string& which) {
    const std::string prefix = "button " + which + " ";
    const auto& lines = client.process->lines();
    // Searches from the newest line back, so the latest reported position wins if the fixture has
    // written several. Only lines already read are considered; nothing is waited for.
    const auto line = std::find_if(lines.rbegin(), lines.rend(),
                                   [&](const std::string& l) { return l.starts_with(prefix); });
    if (line == lines.rend()) {
        throw std::runtime_error("the fixture did not say where its " + which + " button is");
    }
    double x = 0, y = 0, width = 0, height = 0;
    std::istringstream(line->substr(prefix.size())) >> x >> y >> width >> height;
    // The fixture's numbers are taken relative to the window's buffer, not its client area. With
    // the buffer at (200, 100), "button close 350 10 24 24" gives the centre (562, 122).
    const platform::Point origin = windowOf(client).buffer.origin;
    return {origin.x + x + width / 2, origin.y + y + height / 2};
}

desktop::wayland::ShellWindow GnomeDesktop::windowOf(const ShellClient& client) {
    const auto windows = driver_.windowsOf(client.process->pid());
    // Both no window and several are errors, so callers never act on an arbitrary one.
    if (windows.size() != 1) {
        throw std::runtime_error("the client has " + std::to_string(windows.size()) + " windows");
    }
    return windows.front();
}

bool GnomeDesktop::waitForObservation(const std::string& name) {
    return wickerlane_->waitForLine(observingLine(name)).has_value();
}

bool GnomeDesktop::waitForCloseButton(const std::string& name) {
    return waitForRegisteredCloseButton(*wickerlane_, name, [this] { barrier(); });
}

// Starts one more client and waits until Wickerlane observes it, which gives lines caused by
// earlier events time to arrive before a test checks that they are absent.
void GnomeDesktop::barrier() {
    // The count makes each name new, because a repeated one could be satisfied by an old line.
    // After startWickerlane() the Sentinel is already in the list, so the first is Marker1 and the
    // next Marker2.
    const std::string name = "Marker" + std::to_string(helpers_.size());
    helpers_.push_back(startX11Fixture({"--class", name}));
    if (!waitForObservation(name)) {
        throw std::runtime_error("Wickerlane did not observe " + name);
    }
}

}  // namespace wl::test
