// build/wickerlane as a user meets it, on a private Xvfb with Openbox and a real tray host
// (trayer), with 0 and with 1,000 installed applications, each with an icon of its own:
//  - start-up: time from launch to the icon docked in the tray, the main thread's and the whole
//    process's CPU time until it settled, and how long a click on the icon right after it docked
//    waits for the menu;
//  - the status menu: click on the icon until the menu is drawn, and the "Blacklisted Apps"
//    submenu from the key that opens it until drawn; the first time, again without a rebuild, and
//    after rebuilds (the switch turned). As a user's hand does, the pointer comes from the corner
//    of the screen onto the icon and rests there before the click, and the menu is shown for as
//    long before the key into the submenu: WICKERLANE_APPROACH_MS, 150 unless set (a hand needs at
//    least about 100 ms from entering an icon to clicking it); 0 clicks as the pointer arrives
//    and opens the submenu at once, the worst case;
//  - idle, beside a minimal Qt 6 tray application on the same desktop over the same window of at
//    least 60 s: wakeups (context switches of every thread), threads that started or ended, and
//    proportional (PSS) beside resident (RSS) memory.
// Arguments: the idle window in seconds (60), then the numbers of applications (0 1000); or
// "start-ups [PAIRS]" with WICKERLANE_BASELINE: the start-up figures with 1,000 applications, this
// build and the baseline in turn, PAIRS (3) times.
// Prints one line per figure: "<entries> <figure> <value> <unit>".
// With WICKERLANE_BASELINE naming another build's wickerlane, the menu figures with 1,000
// applications are then taken side by side: both programs on desktops of their own at the same
// time, their rounds alternating, each figure summed up as min / median / max per program. The
// argument "menus" in place of the numbers runs only that comparison; "first-openings N" compares
// only the first openings, in N fresh pairs of processes for each approach, rested and not.
#include <xcb/xcb.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TrayDriver.h"
#include "support/DesktopHarness.h"

namespace {

using namespace wl::test;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every menu figure taken, by its name, for the side-by-side summary.
std::map<std::string, std::vector<double>> menuFigures;

void report(int entries, const std::string& figure, double value, const std::string& unit) {
    std::printf("%5d  %-44s %10.2f %s\n", entries, figure.c_str(), value, unit.c_str());
    std::fflush(stdout);
    if (figure.starts_with("menu: ")) {
        char key[16];
        std::snprintf(key, sizeof key, "%5d  ", entries);
        menuFigures[key + figure].push_back(value);
    }
}

// Desktop entries with an icon each, a picture of its own colour, as applications install them:
// most name an icon of the icon theme, some give the picture's path.
void installApplications(const std::filesystem::path& dataHome, int count) {
    const auto applications = dataHome / "applications";
    const auto theme = dataHome / "icons/hicolor";
    const auto themeIcons = theme / "48x48/apps";
    const auto pathIcons = dataHome / "pictures";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(themeIcons);
    std::filesystem::create_directories(pathIcons);
    std::ofstream(theme / "index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
           "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "wickerlane-bench-app" + std::to_string(i);
        const bool byPath = i % 4 == 3;
        const auto picture = (byPath ? pathIcons : themeIcons) / (name + ".png");
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 128 + i % 128, 255 - i % 64));
        image.save(QString::fromStdString(picture.string()));
        std::ofstream(applications / (name + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Generated Application " << i
            << "\nExec=true\nIcon=" << (byPath ? picture.string() : name) << "\n";
    }
}

std::vector<pid_t> threadsOf(pid_t pid) {
    std::vector<pid_t> threads;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        threads.push_back(std::stoi(task.path().filename()));
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

double threadCpuMilliseconds(pid_t pid, pid_t thread) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                            "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e6;
}

double processCpuMilliseconds(pid_t pid) {
    double total = 0;
    for (const pid_t thread : threadsOf(pid)) {
        total += threadCpuMilliseconds(pid, thread);
    }
    return total;
}

// Context switches (voluntary and not) of each thread of `pid`, by thread.
std::map<pid_t, long> contextSwitches(pid_t pid) {
    std::map<pid_t, long> switches;
    for (const pid_t thread : threadsOf(pid)) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                             "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                switches[thread] += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return switches;
}

// Wakeups between two readings: the switches of every thread alive at the end (all of them for a
// thread that started meanwhile), and one for each thread that ended, whose own count is gone.
long wakeupsBetween(const std::map<pid_t, long>& before, const std::map<pid_t, long>& after) {
    long wakeups = 0;
    for (const auto& [thread, count] : after) {
        const auto earlier = before.find(thread);
        wakeups += count - (earlier == before.end() ? 0 : earlier->second);
    }
    for (const auto& [thread, count] : before) {
        wakeups += after.contains(thread) ? 0 : 1;
    }
    return wakeups;
}

// A field of /proc/<pid>/smaps_rollup in MB.
double memoryMegabytes(pid_t pid, const std::string& field) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return -1;
}

// Until the top of the window shows more than one colour: Qt has drawn into it. Only a band is
// read, so that looking does not load the X server while the menu is drawn.
bool waitForDrawn(xcb_connection_t* connection, xcb_window_t window) {
    const Deadline deadline(std::chrono::seconds(10));
    while (!deadline.passed()) {
        auto* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry == nullptr) {
            return false;
        }
        const auto height = static_cast<std::uint16_t>(std::min<int>(geometry->height, 24));
        auto* image = xcb_get_image_reply(connection,
                                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                        window, 0, 0, geometry->width, height, ~0u),
                                          nullptr);
        std::free(geometry);
        if (image != nullptr) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
            const int count = xcb_get_image_data_length(image) / 4;
            const bool drawn = image->depth >= 24 && count > 0 &&
                               std::any_of(pixels, pixels + count,
                                           [&](std::uint32_t p) { return p != pixels[0]; });
            std::free(image);
            if (drawn) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

class Session {
public:
    // `executable` is the Wickerlane to run; `name`, when given, is added to its menu figures.
    explicit Session(int entries, const std::string& executable = WICKERLANE_EXECUTABLE,
                     std::string name = {})
        : entries_(entries),
          name_(std::move(name)),
          tray_(desktop_.session().display()),
          x_(xcb_connect(desktop_.session().display().c_str(), nullptr)) {
        installApplications(desktop_.session().home() / ".local/share", entries);
        trayer_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                     "pixel", "--width", "120", "--height", "28", "--SetDockType",
                                     "true"},
            desktop_.session().environment());
        if (!tray_.waitForTrayHost()) {
            throw std::runtime_error("the tray host did not start");
        }
        paintBackground();
        sentinel_ = desktop_.startFixture({"--class", "Sentinel"});
        desktop_.useWickerlaneExecutable(executable);
    }

    ~Session() { xcb_disconnect(x_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void startUp() {
        const auto start = Clock::now();
        desktop_.launchWickerlane();
        const pid_t pid = desktop_.wickerlane().pid();
        icon_ = tray_.waitForEmbeddedIcon(pid);
        if (!icon_) {
            throw std::runtime_error("the icon did not dock");
        }
        report(entries_, "start-up: launch to icon docked" + name_, millisecondsSince(start), "ms");
        // A click at once, while the start-up may still be busy.
        const auto rest = std::exchange(approach_, std::chrono::milliseconds(0));
        report(entries_, "start-up: click at docking to menu drawn" + name_, openMenu(), "ms");
        approach_ = rest;
        closeMenus();
        if (!desktop_.waitForObservation("Sentinel")) {
            throw std::runtime_error("Wickerlane did not start tracking");
        }
        // Settled: tracking runs and every queued start-up step has had its turn.
        desktop_.barrier();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        report(entries_, "start-up: main-thread CPU" + name_, threadCpuMilliseconds(pid, pid),
               "ms");
        report(entries_, "start-up: process CPU" + name_, processCpuMilliseconds(pid), "ms");
    }

    // Launched and settled (the icon docked, tracking started), without measuring.
    void start() {
        desktop_.launchWickerlane();
        icon_ = tray_.waitForEmbeddedIcon(desktop_.wickerlane().pid());
        if (!icon_ || !desktop_.waitForObservation("Sentinel")) {
            throw std::runtime_error("Wickerlane did not start");
        }
        desktop_.barrier();
    }

    // How long the pointer rests on the icon before the click, and the menu shows before the key
    // into its submenu.
    void setApproach(std::chrono::milliseconds approach) { approach_ = approach; }

    // The first opening of the menu and of its submenu, and nothing else.
    void firstOpenings(const std::string& figureSuffix) {
        reportMenu("menu: click to menu drawn, first open" + figureSuffix, openMenu());
        reportMenu("menu: submenu key to drawn, first open" + figureSuffix, openSubmenu());
        closeMenus();
    }

    // The first round opens the menus for the first time; later rounds open them again.
    void menus(int firstRound = 1) {
        for (int round = firstRound; round < firstRound + 3; ++round) {
            const std::string when = round == 1 ? "first open" : "open again";
            reportMenu("menu: click to menu drawn, " + when, openMenu());
            if (entries_ > 0) {  // an empty submenu does not open
                reportMenu("menu: submenu key to drawn, " + when, openSubmenu());
            }
            closeMenus();
        }
        for (int round = 1; round <= 3; ++round) {
            turnSwitch();
            reportMenu("menu: click to menu drawn, after a rebuild", openMenu());
            if (entries_ > 0) {
                reportMenu("menu: submenu key to drawn, after a rebuild", openSubmenu());
            }
            closeMenus();
        }
    }

    // Wickerlane and the minimal tray application side by side over the same `seconds`.
    void idle(int seconds) {
        ChildProcess minimal({WICKERLANE_MINIMAL_TRAY}, desktop_.session().environment());
        if (!tray_.waitForEmbeddedIcon(minimal.pid())) {
            throw std::runtime_error("the minimal tray application did not dock");
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const pid_t pids[] = {desktop_.wickerlane().pid(), minimal.pid()};
        const char* names[] = {"Wickerlane", "minimal Qt tray"};
        std::map<pid_t, long> switches[2];
        std::vector<pid_t> threads[2];
        for (int i = 0; i < 2; ++i) {
            switches[i] = contextSwitches(pids[i]);
            threads[i] = threadsOf(pids[i]);
        }
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double elapsed = millisecondsSince(start) / 1000.0;
        for (int i = 0; i < 2; ++i) {
            const std::string who = names[i];
            const auto after = threadsOf(pids[i]);
            std::vector<pid_t> ended;
            std::vector<pid_t> started;
            std::set_difference(threads[i].begin(), threads[i].end(), after.begin(), after.end(),
                                std::back_inserter(ended));
            std::set_difference(after.begin(), after.end(), threads[i].begin(), threads[i].end(),
                                std::back_inserter(started));
            const long wakeups = wakeupsBetween(switches[i], contextSwitches(pids[i]));
            report(entries_, "idle " + who + ": wakeups over " + std::to_string(seconds) + " s",
                   double(wakeups), "");
            report(entries_, "idle " + who + ": wakeups per second", double(wakeups) / elapsed,
                   "/s");
            report(entries_, "idle " + who + ": threads that ended", double(ended.size()), "");
            report(entries_, "idle " + who + ": threads that started", double(started.size()), "");
            report(entries_, "idle " + who + ": threads", double(after.size()), "");
            report(entries_, "idle " + who + ": PSS", memoryMegabytes(pids[i], "Pss"), "MB");
            report(entries_, "idle " + who + ": RSS", memoryMegabytes(pids[i], "Rss"), "MB");
        }
    }

private:
    // A desktop shows a background on every pixel of its screen, and a real screen's memory is all
    // there from the start. Xvfb's is not: it is allocated where something is first drawn, and
    // a menu's first showing in a spot nothing covered before would pay for the X server's page
    // faults (over a thousand under the list), which users never meet.
    void paintBackground() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        const std::uint32_t grey = 0x406080;
        xcb_change_window_attributes(x_, screen->root, XCB_CW_BACK_PIXEL, &grey);
        xcb_clear_area(x_, 0, screen->root, 0, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
    }

    // The time a menu took to be drawn, and Wickerlane's CPU time (all threads) meanwhile: under
    // a heavy load the first waits for the processor, the second does not.
    void reportMenu(const std::string& figure, double milliseconds) {
        report(entries_, figure + name_, milliseconds, "ms");
        report(entries_, figure + ", Wickerlane's CPU" + name_, lastCpu_, "ms");
    }

    double openMenu() {
        const auto rect = tray_.rootGeometry(*icon_);
        const pid_t pid = desktop_.wickerlane().pid();
        // Two clicks within the double-click time are a double click, which opens nothing.
        std::this_thread::sleep_until(lastClick_ + std::chrono::milliseconds(600));
        // The pointer comes onto the icon from elsewhere, and rests before it clicks.
        tray_.parkPointer();
        if (approach_.count() > 0) {
            tray_.movePointer(rect->centerX(), rect->centerY());
            std::this_thread::sleep_for(approach_);
        }
        const double cpuBefore = processCpuMilliseconds(pid);
        const auto start = Clock::now();
        tray_.click(rect->centerX(), rect->centerY(), 1);
        lastClick_ = Clock::now();
        if (!tray_.waitForMenu(pid, true)) {
            throw std::runtime_error("the menu did not open");
        }
        const auto menu = tray_.openMenu(pid);
        if (!menu || !waitForDrawn(x_, *menu)) {
            throw std::runtime_error("the menu was not drawn");
        }
        const double elapsed = millisecondsSince(start);
        lastCpu_ = processCpuMilliseconds(pid) - cpuBefore;
        return elapsed;
    }

    // From the menu opened by openMenu: down to "Blacklisted Apps" and into it.
    double openSubmenu() {
        const pid_t pid = desktop_.wickerlane().pid();
        const auto menu = tray_.openMenu(pid);
        // The time a user takes to reach the item after the menu appeared.
        std::this_thread::sleep_for(approach_);
        tray_.typeKey(kKeyDown);
        tray_.typeKey(kKeyDown);
        const double cpuBefore = processCpuMilliseconds(pid);
        const auto start = Clock::now();
        tray_.typeKey(kKeyRight);
        // Woken by the submenu's window being mapped: looking for it over and over would take
        // the processor from the program measured.
        const auto submenu = tray_.waitForMenuAbove(pid, *menu);
        if (!submenu) {
            throw std::runtime_error("the submenu did not open");
        }
        if (!waitForDrawn(x_, *submenu)) {
            throw std::runtime_error("the submenu was not drawn");
        }
        const double elapsed = millisecondsSince(start);
        lastCpu_ = processCpuMilliseconds(pid) - cpuBefore;
        return elapsed;
    }

    void closeMenus() {
        const pid_t pid = desktop_.wickerlane().pid();
        while (tray_.openMenu(pid)) {
            tray_.typeKey(kKeyEscape);
        }
        tray_.waitForMenu(pid, false);
    }

    // "Enable App" turned from the keyboard: the switch saves the setting and the menu is built
    // afresh.
    void turnSwitch() {
        const auto settings = desktop_.session().configHome() / "wickerlane/defaults.json";
        bool enabled = true;
        waitForJsonFile(settings, [&](const nlohmann::json& d) {
            enabled = d.value("isEnabled", true);
            return true;
        });
        openMenu();
        tray_.typeKey(kKeyDown);
        tray_.typeKey(kKeySpace);
        if (!waitForJsonFile(settings, [&](const nlohmann::json& d) {
                return d.value("isEnabled", true) != enabled;
            })) {
            throw std::runtime_error("the switch did not turn");
        }
        closeMenus();
        desktop_.barrier();  // the rebuild and its queued work are done
    }

    int entries_;
    std::string name_;
    DesktopHarness desktop_;
    TrayDriver tray_;
    std::unique_ptr<ChildProcess> trayer_;
    FixtureClient sentinel_;
    std::optional<xcb_window_t> icon_;
    Clock::time_point lastClick_;
    std::chrono::milliseconds approach_{0};
    double lastCpu_ = 0;
    xcb_connection_t* x_;  // left open until the desktop goes
};

// The menu figures of this build and of `baseline` with `entries` applications, and of this build
// without any, side by side: all run at once, on desktops of their own, and take turns, so that
// all meet the same load.
void printSideBySide() {
    std::printf("\nside by side: min / median / max over the rounds (samples)\n");
    for (auto& [figure, values] : menuFigures) {
        std::sort(values.begin(), values.end());
        std::printf("%-76s %7.2f / %7.2f / %7.2f ms (%zu)\n", figure.c_str(), values.front(),
                    values[values.size() / 2], values.back(), values.size());
    }
    std::fflush(stdout);
}

void menusSideBySide(const std::string& baseline, int entries, std::chrono::milliseconds approach) {
    menuFigures.clear();
    Session current(entries, WICKERLANE_EXECUTABLE, " [this build]");
    Session before(entries, baseline, " [baseline]");
    Session empty(0, WICKERLANE_EXECUTABLE, " [this build]");
    for (Session* session : {&current, &before, &empty}) {
        session->setApproach(approach);
        session->start();
    }
    for (int round = 0; round < 3; ++round) {
        current.menus(1 + 3 * round);
        before.menus(1 + 3 * round);
        empty.menus(1 + 3 * round);
    }
    printSideBySide();
}

// The first openings of this build and of `baseline`, `pairs` times each in fresh processes,
// started and opened in turn so that both meet the same load; with the pointer resting for
// `approach` and without.
void firstOpeningsSideBySide(const std::string& baseline, int entries, int pairs,
                             std::chrono::milliseconds approach) {
    menuFigures.clear();
    for (const auto rest : {approach, std::chrono::milliseconds(0)}) {
        const std::string suffix = ", pointer rests " + std::to_string(rest.count()) + " ms";
        for (int pair = 0; pair < pairs; ++pair) {
            Session current(entries, WICKERLANE_EXECUTABLE, " [this build]");
            Session before(entries, baseline, " [baseline]");
            for (Session* session : {&current, &before}) {
                session->setApproach(rest);
                session->start();
            }
            current.firstOpenings(suffix);
            before.firstOpenings(suffix);
        }
    }
    printSideBySide();
}

// Start-up with `entries` applications, this build and `baseline` in turn, `pairs` times, each
// in a fresh home on a desktop of its own, so that both meet the same load.
void startUpsSideBySide(const std::string& baseline, int entries, int pairs) {
    for (int pair = 0; pair < pairs; ++pair) {
        for (const auto& [executable, name] :
             {std::pair<std::string, std::string>{WICKERLANE_EXECUTABLE, " [this build]"},
              {baseline, " [baseline]"}}) {
            Session session(entries, executable, name);
            session.startUp();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Only to write the icons' pictures.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int idleSeconds = argc > 1 ? std::stoi(argv[1]) : 60;
    // The numbers of installed applications to measure with, 0 and 1,000 unless named.
    const bool menusOnly = argc > 2 && std::string(argv[2]) == "menus";
    const bool firstOpeningsOnly = argc > 2 && std::string(argv[2]) == "first-openings";
    const bool startUpsOnly = argc > 2 && std::string(argv[2]) == "start-ups";
    const char* approachVariable = std::getenv("WICKERLANE_APPROACH_MS");
    const std::chrono::milliseconds approach(
        approachVariable && *approachVariable ? std::stoi(approachVariable) : 150);
    const char* baseline = std::getenv("WICKERLANE_BASELINE");
    if ((firstOpeningsOnly || startUpsOnly) && (!baseline || !*baseline)) {
        std::fprintf(stderr, "%s needs WICKERLANE_BASELINE\n", argv[2]);
        return 2;
    }
    if (startUpsOnly) {
        startUpsSideBySide(baseline, 1000, argc > 3 ? std::stoi(argv[3]) : 3);
        return 0;
    }
    if (firstOpeningsOnly) {
        firstOpeningsSideBySide(baseline, 1000, argc > 3 ? std::stoi(argv[3]) : 3, approach);
        return 0;
    }
    std::vector<int> counts;
    for (int i = 2; i < argc && !menusOnly; ++i) {
        counts.push_back(std::stoi(argv[i]));
    }
    if (counts.empty() && !menusOnly) {
        counts = {0, 1000};
    }
    std::printf("entries  figure%*s value\n", 40, "");
    for (const int entries : counts) {
        Session session(entries);
        session.setApproach(approach);
        session.startUp();
        session.menus();
        session.idle(idleSeconds);
    }
    if (baseline && *baseline) {
        menusSideBySide(baseline, 1000, approach);
    }
    return 0;
}
