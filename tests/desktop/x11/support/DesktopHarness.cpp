/*
 * Builds one test desktop and turns the text its programs print into events a test can wait for.
 * The session supplies the display and the environment, the driver sends input and reads window
 * state there, and child processes hold Wickerlane and the clients. Fixtures report their windows
 * in "mapped" lines, and Wickerlane reports a client in an "Observing" line, so waiting for a new
 * client's line also orders what happened before it. Settings have to be on disk before the
 * launch, and Wickerlane has to be launched before anything waits on its output.
 */
#include "support/DesktopHarness.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>
#include <stdexcept>

#include "support/ThreadStacks.h"

namespace wl::test {

// The driver connects to the session's display, so the session has to be up first. Members are
// destroyed in reverse order: clients, Wickerlane and the driver's connection go before the
// desktop they use.
DesktopHarness::DesktopHarness(XSession::WindowManager windowManager,
                               std::vector<std::string> serverArguments,
                               std::map<std::string, std::string> configFiles)
    : session_(windowManager, std::move(serverArguments), std::move(configFiles)) {
    driver_ = std::make_unique<XDriver>(session_.display());
}

DesktopHarness::~DesktopHarness() {
    if (wickerlane_ && ::testing::Test::HasFailure()) {
        // lines() holds only what has been read so far, so output still in the pipe is fetched
        // before it is printed.
        wickerlane_->readAvailable();
        std::cerr << "--- Wickerlane's output:\n";
        for (const auto& line : wickerlane_->lines()) {
            std::cerr << line.substr(0, 300) << "\n";
        }
        // Reading stderr waits for the pipe's end, which comes only once the process is gone, so
        // it is ended first.
        endForReport(*wickerlane_, std::cerr);
        std::cerr << "--- and on stderr:\n" << wickerlane_->capturedStderr().substr(0, 4000);
    }
}

void writeTestSettings(const std::filesystem::path& configHome, const nlohmann::json& settings) {
    // Switched on from the start (a first start begins off until the permission watch sees trust).
    nlohmann::json document = {{"remoteConfigURL", "http://127.0.0.1:9/remote-config.json"},
                               {"isEnabled", true}};
    // Keys in `settings` replace the ones above, so {"isEnabled": false} starts it switched off.
    // The merge is shallow: a nested object replaces the whole earlier value.
    document.update(settings);
    const auto dir = configHome / "wickerlane";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a launch can follow.
    std::ofstream(dir / "defaults.json") << document.dump();
}

void DesktopHarness::writeSettings(const nlohmann::json& settings) {
    writeTestSettings(session_.configHome(), settings);
}

void DesktopHarness::startWickerlane() {
    // Tracking starts with a rebuild that observes every running application, and installs the
    // press monitor in the same turn. A client that is there before is observed then; any line
    // after that one comes from a Wickerlane that records presses.
    sentinel_ = startFixture({"--class", "Sentinel"});
    // The sentinel's window is already managed here, and the member keeps the client alive while
    // Wickerlane looks for it.
    launchWickerlane();
    if (!waitForObservation("Sentinel")) {
        throw std::runtime_error("Wickerlane did not start tracking");
    }
}

void DesktopHarness::launchWickerlane(const std::map<std::string, std::string>& extra) {
    // Settings a test wrote earlier are kept; the plain defaults are written only when there is no
    // file yet.
    if (!std::filesystem::exists(session_.configHome() / "wickerlane/defaults.json")) {
        writeSettings();
    }
    auto environment = session_.environment();
    for (const auto& [key, value] : extra) {
        environment[key] = value;
    }
    // Looked up after `extra` is merged in, so options given there are extended as well.
    if (const auto asan = environment.find("ASAN_OPTIONS"); asan != environment.end()) {
        // When the display goes away the toolkit may end the process itself, leaving its own
        // display connections behind; only full allocation stacks show they are the toolkit's
        // (whose leaks the sanitized run suppresses).
        asan->second += ":fast_unwind_on_malloc=0";
    }
    // On a second launch the new process starts before the old one is destroyed, so for a moment
    // both exist.
    wickerlane_ = std::make_unique<ChildProcess>(std::vector<std::string>{executable_}, environment,
                                                 ChildProcess::Stderr::Capture);
}

FixtureClient DesktopHarness::startFixture(std::vector<std::string> arguments, int windows) {
    std::vector<std::string> argv{WICKERLANE_FIXTURE_CLIENT, "--windows", std::to_string(windows)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    FixtureClient client{std::make_unique<ChildProcess>(argv, session_.environment()), {}};
    // When this throws, `client` goes out of scope and takes its process with it.
    waitForMappedWindows(client, windows);
    return client;
}

FixtureClient DesktopHarness::startGtkFixture(
    Toolkit toolkit, const std::string& wmClass, std::vector<std::string> arguments,
    const std::map<std::string, std::string>& environment) {
    std::vector<std::string> argv{
        toolkit == Toolkit::Gtk3 ? WICKERLANE_CSD_GTK3_CLIENT : WICKERLANE_CSD_GTK4_CLIENT,
        "--class", wmClass};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto env = session_.environment();
    env.erase("XDG_DATA_DIRS");  // GTK finds its icons, MIME database and schemas in the system's
    // Applied after the erase, so a test can still set XDG_DATA_DIRS itself.
    for (const auto& [key, value] : environment) {
        env[key] = value;
    }
    FixtureClient client{std::make_unique<ChildProcess>(argv, env), {}};
    waitForMappedWindows(client, 1);
    return client;
}

ScreenRect DesktopHarness::gtkButton(const FixtureClient& client, const std::string& which) {
    const std::string prefix = "button " + which + " ";
    const auto& lines = client.process->lines();
    // Searched from the end, because a button's latest report is the valid one. Only lines already
    // read from the pipe are seen; nothing is fetched here.
    const auto line = std::find_if(lines.rbegin(), lines.rend(),
                                   [&](const std::string& l) { return l.starts_with(prefix); });
    const auto window = driver_->frameOf(client.windows.at(0));
    if (line == lines.rend() || !window) {
        throw std::runtime_error("the fixture did not say where its " + which + " button is");
    }
    ScreenRect button;
    std::istringstream(line->substr(prefix.size())) >> button.x >> button.y >> button.width >>
        button.height;
    // The reported position counts from the frame's corner. "button close 200 5 24 24" with the
    // frame at 100,50 gives a 24x24 button at 300,55 on the screen.
    button.x += window->x;
    button.y += window->y;
    return button;
}

void DesktopHarness::waitForMappedWindows(FixtureClient& client, int windows) {
    for (int i = 0; i < windows; ++i) {
        const auto line = client.process->waitForLine(
            [](const std::string& l) { return l.starts_with("mapped "); });
        if (!line) {
            throw std::runtime_error("the fixture client mapped no window");
        }
        // The id starts after the seven characters of "mapped ". Base 16 accepts the 0x prefix, so
        // "mapped 0x400000" gives 4194304.
        client.windows.push_back(
            static_cast<xcb_window_t>(std::stoul(line->substr(7), nullptr, 16)));
    }
    // A second pass, so that all ids are collected before the first wait on the window manager.
    for (const xcb_window_t window : client.windows) {
        if (!driver_->waitForManaged(window)) {
            throw std::runtime_error("the window manager did not manage the fixture's window");
        }
    }
}

FixtureClient DesktopHarness::startClient(std::vector<std::string> argv) {
    // Taken before the program starts, or its window could already be in the list and never count
    // as new. No other client may open a window meanwhile, as the first newcomer is taken.
    const auto before = driver_->clientList();
    FixtureClient client{std::make_unique<ChildProcess>(argv, session_.environment()), {}};
    // Its window is the one that joins the client list.
    const auto added = driver_->waitForNewClient(before);
    if (!added || !driver_->waitForManaged(*added)) {
        throw std::runtime_error("the client's window was not managed: " + argv[0]);
    }
    client.windows.push_back(*added);
    return client;
}

bool DesktopHarness::waitForObservation(const std::string& name) {
    return wickerlane_->waitForLine(observingLine(name)).has_value();
}

bool DesktopHarness::waitForCloseButton(const std::string& name) {
    return waitForRegisteredCloseButton(*wickerlane_, name, [this] { barrier(); });
}

void DesktopHarness::barrier() {
    // Each marker stays in markers_, so the number grows and every barrier waits for a name of its
    // own: with two markers held, the next is "Marker3". A repeated name could be satisfied by an
    // earlier barrier's line.
    const std::string name = "Marker" + std::to_string(markers_.size() + 1);
    markers_.push_back(startFixture({"--class", name}));
    if (!waitForObservation(name)) {
        throw std::runtime_error("Wickerlane did not observe " + name);
    }
}

std::pair<int, int> DesktopHarness::closeButtonCenter(xcb_window_t window) {
    // Middles of the close buttons from the frame's top-right corner, found by clicking on each
    // window manager's default theme until the window closed (docs/architecture.md).
    std::pair<int, int> offset{-11, 10};  // Openbox: 12x12 at right-17..-6, top+4..+15
    switch (session_.windowManager()) {
        case XSession::WindowManager::Xfwm4:
            offset = {-16, 14};  // right-26..-6, top+0..+28
            break;
        case XSession::WindowManager::Marco:
            offset = {-14, 11};  // right-22..-6, top+3..+19
            break;
        case XSession::WindowManager::Mutter:
            offset = {-18, 17};  // right-32..-5, top+4..+31
            break;
        case XSession::WindowManager::KWin:
            offset = {-20, 19};  // right-34..-7, top+6..+33
            break;
        case XSession::WindowManager::Pekwm:
            offset = {-14, 11};  // right-22..-5, top+2..+21 of the frame window
            break;
        // Openbox, and any window manager without a case above, keeps the initial offset.
        default:
            break;
    }
    // With the frame's right edge at 400 and its top at 50, Openbox's offset gives 389,60.
    const auto center = driver_->fromFrameTopRight(window, offset.first, offset.second);
    if (!center) {
        throw std::runtime_error("the window has no frame");
    }
    return *center;
}

bool DesktopHarness::closeWithButton(xcb_window_t window) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        clickCloseButton(window);
        // The short deadline leaves time for another try: three misses take about six seconds. The
        // button's place is worked out again for each click, so a window that moved is still hit.
        if (driver_->waitForUnmanaged(window, Deadline(std::chrono::seconds(2)))) {
            return true;
        }
    }
    return false;
}

void DesktopHarness::clickCloseButton(xcb_window_t window) {
    const auto [x, y] = closeButtonCenter(window);
    driver_->clickLeft(x, y);
}

std::string observingLine(const std::string& name) {
    return "DEBUG: Observing close button for app '" + name + "'";
}

std::string terminatedLine(const std::string& name) {
    return "DEBUG: Terminated app '" + name + "'";
}

// Stops where the bounds begin, so it is compared as a prefix, while the observing and terminated
// lines are whole.
std::string callbackPrefix(const std::string& name) {
    return "DEBUG: Callback triggered for app '" + name + "' with bounds ";
}

bool waitForRegisteredCloseButton(const ChildProcess& wickerlane, const std::string& name,
                                  const std::function<void()>& barrier) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The barrier comes before the first look, so that pending rebuilds are included. The
        // whole output is searched each time, so a registration from before the call counts too.
        barrier();
        if (registeredCloseButton(wickerlane.lines(), name)) {
            return true;
        }
    }
    return false;
}

bool killedBySigterm(const std::optional<ExitStatus>& status) {
    // A process that catches SIGTERM and exits with a code does not count, nor does one still
    // running.
    return status && !status->exited && status->signal == SIGTERM;
}

bool anyLineStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
}

std::string noCloseButtonLine(const std::string& name) {
    return "WARNING: Could not find close button for app '" + name + "'";
}

bool registeredCloseButton(const std::vector<std::string>& lines, const std::string& name) {
    const std::string observing = observingLine(name);
    const std::string missing = noCloseButtonLine(name);
    // The last line is left out, since what follows it is not known yet. Observing, missing,
    // observing, other gives true at the third line. Writing the bound as i + 1 also keeps an
    // empty list from wrapping around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == observing && lines[i + 1] != missing) {
            return true;
        }
    }
    return false;
}

const char* toolkitName(Toolkit toolkit) {
    return toolkit == Toolkit::Gtk3 ? "Gtk3" : "Gtk4";
}

std::string hexId(xcb_window_t window) {
    // "0x", at most eight hex digits and the terminator need 11 bytes.
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", window);
    return id;
}

}  // namespace wl::test
