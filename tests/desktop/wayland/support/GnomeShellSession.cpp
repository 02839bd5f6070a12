/*
 * Builds a throwaway desktop under one temporary directory. Compiled settings and the extension
 * are laid down first, then the system bus, the session bus and the Shell are started as child
 * processes. Each step takes its environment from baseEnvironment(), which gains a bus address as
 * soon as that bus has printed it, so the order in the constructor is fixed. The displays come
 * last, from the driver running inside the Shell. Teardown stops the Shell before the buses it
 * talks to and then deletes the directory.
 */
#include "support/GnomeShellSession.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/LeftoverProcesses.h"
#include "support/ShellDriver.h"

namespace wl::test {

namespace fs = std::filesystem;

namespace {

// One string serves as the entry in enabled-extensions, the name of the install directory and the
// argument of EnableExtension; GNOME Shell finds the extension only when they agree.
constexpr const char* kExtensionUuid = "wickerlane@wickerlane.dev";
// setExtensionEnabled() takes the presence of this name on the bus as the sign that the extension
// is running.
constexpr const char* kWatcherBusName = "dev.wickerlane.WindowWatcher";
// The Shell takes about 2 s to start with software rendering, much longer on a loaded machine.
constexpr std::chrono::milliseconds kShellStartTimeout{90000};

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A bus that lets everyone do everything: it serves one test's programs and nothing else.
std::string busConfig(const std::string& type, const fs::path& socketDir, bool serviceDirs) {
    // With unix:dir= the daemon picks a socket name of its own in that directory, so the real
    // address is known only once the daemon prints it. The standard service directories let a bus
    // start installed services on demand; without them this configuration offers none.
    std::ostringstream config;
    config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           << "<busconfig><type>" << type << "</type>"
           << "<listen>unix:dir=" << socketDir.string() << "</listen><auth>EXTERNAL</auth>"
           << (serviceDirs ? "<standard_session_servicedirs/>" : "")
           << "<policy context=\"default\"><allow user=\"*\"/>"
           << "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           << "<allow own=\"*\"/></policy></busconfig>\n";
    return config.str();
}

}  // namespace

GnomeShellSession::GnomeShellSession() : GnomeShellSession(Options{}) {}

GnomeShellSession::GnomeShellSession(Options options) {
    // mkdtemp replaces the six X characters in place, so afterwards `pattern` holds the path of
    // the directory it made.
    std::string pattern = (fs::temp_directory_path() / "wickerlane-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    root_ = pattern;
    home_ = root_ / "home";
    runtimeDir_ = root_ / "run";
    shellLog_ = root_ / "gnome-shell.log";
    fs::create_directories(home_);
    // The bus sockets go here too. The mode set next keeps the directory to its owner, as the XDG
    // base directory specification asks of XDG_RUNTIME_DIR.
    fs::create_directories(runtimeDir_);
    ::chmod(runtimeDir_.c_str(), 0700);
    writeSettings(options);
    installExtension();
    systemBusAddress_ = startBus("system", systemBus_);
    sessionBusAddress_ = startBus("session", sessionBusDaemon_);
    // startShell() waits for the driver's name over this connection, so it has to exist before the
    // Shell is started.
    bus_ = std::make_unique<SessionBus>(sessionBusAddress_);
    startShell();
}

GnomeShellSession::~GnomeShellSession() {
    bus_.reset();
    // The Shell ends Xwayland on its way out; the buses end the services they started.
    for (auto* process : {&shell_, &sessionBusDaemon_, &systemBus_}) {
        // A process that has already ended, such as a crashed Shell, is not signalled. The others
        // get SIGTERM and up to 10 s each, one after another, so the Shell can still reach its
        // buses while it shuts down.
        if (*process && (*process)->isRunning()) {
            (*process)->kill(SIGTERM);
            (*process)->waitForExit(Deadline(std::chrono::milliseconds(10000)));
        }
        process->reset();
    }
    // Comes before the removal, since a program still using this home could write new files while
    // the tree is being deleted.
    endProcessesOfHome(home_);
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// The result depends on how far the start has come: dconf gets neither bus address, the session
// bus daemon only that of the system bus, and the Shell both.
std::map<std::string, std::string> GnomeShellSession::baseEnvironment() const {
    std::map<std::string, std::string> environment{
        {"HOME", home_.string()},
        {"XDG_CONFIG_HOME", (home_ / ".config").string()},
        {"XDG_DATA_HOME", (home_ / ".local/share").string()},
        {"XDG_CACHE_HOME", (home_ / ".cache").string()},
        {"XDG_RUNTIME_DIR", runtimeDir_.string()},
        {"XDG_SESSION_TYPE", "wayland"},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"LANG", "C.UTF-8"},
    };
    // sh looks up dbus-daemon and gnome-shell through PATH.
    if (const char* path = std::getenv("PATH")) {
        environment["PATH"] = path;
    }
    if (!systemBusAddress_.empty()) {
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = systemBusAddress_;
    }
    if (!sessionBusAddress_.empty()) {
        environment["DBUS_SESSION_BUS_ADDRESS"] = sessionBusAddress_;
    }
    return environment;
}

std::map<std::string, std::string> GnomeShellSession::environment() const {
    auto environment = baseEnvironment();
    // insert() keeps existing keys, so where the driver reports a variable that is already set
    // here, the value from baseEnvironment() wins.
    environment.insert(displays_.begin(), displays_.end());
    return environment;
}

void GnomeShellSession::writeSettings(const Options& options) {
    // The settings database is compiled before anything runs, so the Shell starts with them.
    const fs::path keyfiles = root_ / "settings";
    // Animations are off so that windows reach their final place at once, and the high version
    // number keeps the welcome dialog from covering them. The layout lands between single quotes,
    // so it must not contain one.
    writeFile(keyfiles / "00-test", std::string("[org/gnome/shell]\n") + "enabled-extensions=['" +
                                        kExtensionUuid +
                                        "']\n"
                                        "welcome-dialog-last-shown-version='999'\n"
                                        "[org/gnome/desktop/interface]\n"
                                        "enable-animations=false\n"
                                        "[org/gnome/desktop/wm/preferences]\n"
                                        "button-layout='" +
                                        options.buttonLayout + "'\n");
    fs::create_directories(home_ / ".config/dconf");
    ChildProcess compile(
        {"dconf", "compile", (home_ / ".config/dconf/user").string(), keyfiles.string()},
        baseEnvironment());
    const auto status = compile.waitForExit();
    // Having no status, ending other than by a normal exit and a non-zero code all count as
    // failure; going on would start a Shell that does not have the extension enabled.
    if (!status || !status->exited || status->code != 0) {
        throw std::runtime_error("dconf compile failed");
    }
}

void GnomeShellSession::installExtension() {
    const fs::path target = home_ / ".local/share/gnome-shell/extensions" / kExtensionUuid;
    fs::create_directories(target);
    // The target exists already, so the contents of the source directory land directly in it. The
    // copy_file below throws if the extension brings a testDriver.js of its own.
    fs::copy(WICKERLANE_SHELL_EXTENSION_DIR, target, fs::copy_options::recursive);
    fs::copy_file(WICKERLANE_SHELL_TEST_DRIVER, target / "testDriver.js");
}

std::string GnomeShellSession::startBus(const std::string& kind,
                                        std::unique_ptr<ChildProcess>& daemon) {
    const fs::path config = root_ / (kind + "-bus.conf");
    writeFile(config, busConfig(kind, runtimeDir_, kind == "session"));
    // The address comes through a pipe of its own; the daemon's output, and that of the services
    // it starts (which inherit it), goes to the log, where nobody has to keep reading it.
    int addressPipe[2];
    // Close-on-exec keeps both ends out of unrelated children. The write end is handed to the
    // daemon explicitly below, under the same number that --print-address names.
    if (::pipe2(addressPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    auto environment = baseEnvironment();
    // The log path travels as a variable, so the sh command needs no quoting of it. `exec`
    // replaces sh with the daemon, so signals sent to the child reach the daemon itself, and
    // appending lets both buses and the Shell share one log.
    environment["SHELL_LOG"] = shellLog_.string();
    // The session bus starts services (settings, accessibility) with its own environment: ours.
    daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c", "exec \"$@\" >>\"$SHELL_LOG\" 2>&1", "sh",
                                 "dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                 "--print-address=" + std::to_string(addressPipe[1])},
        environment, ChildProcess::Stderr::Inherit, std::vector<int>{addressPipe[1]});
    ::close(addressPipe[1]);
    std::string address;
    const Deadline deadline;
    // Reads single bytes up to the newline that ends the address. Our copy of the write end is
    // closed by now, so a daemon that dies early can show up as end of file instead of using up
    // the deadline.
    for (char c; !deadline.passed();) {
        pollfd readable{addressPipe[0], POLLIN, 0};
        if (::poll(&readable, 1, deadline.remainingMs()) <= 0 ||
            ::read(addressPipe[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        address += c;
    }
    ::close(addressPipe[0]);
    if (address.empty()) {
        throw std::runtime_error("the " + kind + " bus did not start");
    }
    return address;
}

void GnomeShellSession::startShell() {
    auto environment = baseEnvironment();
    environment["WICKERLANE_SHELL_TEST_DRIVER"] = "1";
    environment["SHELL_LOG"] = shellLog_.string();
    // Its output goes to a file: nobody reads a pipe while it runs.
    shell_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c", "exec \"$@\" >>\"$SHELL_LOG\" 2>&1", "sh",
                                 "gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                 "1280x800"},
        environment);
    // A running process is not enough: the driver's name appears only once the extension is
    // loaded. The log goes into the exception because it is what can tell why that did not happen.
    if (!bus_->waitForName(ShellDriver::kBusName, Deadline(kShellStartTimeout))) {
        throw std::runtime_error("GNOME Shell did not start:\n" + shellOutput());
    }
    ShellDriver driver(*bus_);
    displays_ = driver.environment();
    subscribe();
}

// Reads the file afresh on each call. The buses append to the same log, so their output is
// included; a missing or empty log gives an empty string.
std::string GnomeShellSession::shellOutput() const {
    std::ifstream log(shellLog_);
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
}

// Runs with the full session environment, so the change travels over the private session bus to
// the running Shell. Returning means that gsettings succeeded, not that open windows already show
// the new layout.
void GnomeShellSession::setButtonLayout(const std::string& layout) {
    ChildProcess gsettings(
        {"gsettings", "set", "org.gnome.desktop.wm.preferences", "button-layout", layout},
        environment());
    const auto status = gsettings.waitForExit();
    if (!status || !status->exited || status->code != 0) {
        throw std::runtime_error("gsettings set failed");
    }
}

void GnomeShellSession::setExtensionEnabled(bool enabled) {
    g_variant_unref(bus_->call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                               enabled ? "EnableExtension" : "DisableExtension",
                               g_variant_new("(s)", kExtensionUuid)));
    if (!enabled) {
        if (!bus_->waitForNameGone(kWatcherBusName)) {
            throw std::runtime_error("the extension did not go");
        }
        return;
    }
    // The test driver lives in the same extension and goes away and comes back with it, so both
    // names must be there before a test may go on.
    if (!bus_->waitForName(kWatcherBusName) || !bus_->waitForName(ShellDriver::kBusName)) {
        throw std::runtime_error("the extension did not come back");
    }
    // Leaves the session subscribed, as after startShell(), even if the test had called
    // unsubscribe() earlier.
    subscribe();
}

void GnomeShellSession::subscribe() {
    g_variant_unref(bus_->call(kWatcherBusName, "/dev/wickerlane/WindowWatcher",
                               "dev.wickerlane.WindowWatcher1", "Subscribe", nullptr));
}

void GnomeShellSession::unsubscribe() {
    g_variant_unref(bus_->call(kWatcherBusName, "/dev/wickerlane/WindowWatcher",
                               "dev.wickerlane.WindowWatcher1", "Unsubscribe", nullptr));
}

}  // namespace wl::test
