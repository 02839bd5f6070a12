// What Wickerlane's GNOME Shell extension costs the Shell, measured side by side in one run with
// the extension idle (nobody subscribed: it follows nothing, as when Wickerlane does not run) and
// watching for Wickerlane: CPU time of the gnome-shell process while the desktop is idle and while
// the pointer moves (60 motions a second, as a mouse moved by hand). The pointer is the tests'
// virtual one, which lives in the extension, so the extension stays loaded in both. Then how soon
// after the release a window goes when its close button is clicked (Mutter's frame of an X11
// window; zenity's own header bar, GTK 3 on Wayland, when installed).
//
//   build/wickerlane-gnome-shell-bench [seconds per measurement, default 30] [closes, default 10]
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/wayland/WindowWatcherProtocol.h"
#include "support/GnomeDesktop.h"
#include "support/GnomeShellSession.h"

namespace {

using namespace std::chrono;
using wl::test::ChildProcess;
using wl::test::GnomeDesktop;
using wl::test::GnomeShellSession;
namespace wayland = wl::desktop::wayland;

// CPU time (user + system) the process used so far.
duration<double> cpuTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stoull(field);
        } else if (i == 15) {
            system = std::stoull(field);
        }
    }
    return duration<double>(double(user + system) / double(::sysconf(_SC_CLK_TCK)));
}

enum class Pointer { Still, Moving };

// The Shell's CPU share (of one core) over `span`, the pointer still or moving in a circle.
double shellLoad(GnomeDesktop& desktop, pid_t shell, seconds span, Pointer pointer) {
    const auto start = steady_clock::now();
    const auto cpuBefore = cpuTimeOf(shell);
    int step = 0;
    while (steady_clock::now() - start < span) {
        if (pointer == Pointer::Moving) {
            desktop.shell().movePointer(640 + 200 * std::cos(step * 0.05),
                                        400 + 200 * std::sin(step * 0.05));
            ++step;
            std::this_thread::sleep_until(start + microseconds(16667) * step);
        } else {
            std::this_thread::sleep_until(start + span);
        }
    }
    const duration<double> wall = steady_clock::now() - start;
    return (cpuTimeOf(shell) - cpuBefore) / wall * 100.0;
}

// Milliseconds from the release of a click on the window's close button until the Shell reports
// the window going; none (and why, on stderr) when either was not reported.
std::optional<double> releaseToClose(GnomeDesktop& desktop, const std::pair<double, double>& button,
                                     wayland::WindowId window) {
    auto& bus = desktop.session().bus();
    const auto released = bus.expectSignal(wayland::kWatcherInterface, "LeftRelease");
    // Only this window's: the one closed before may still be going.
    const auto closing =
        bus.expectSignal(wayland::kWatcherInterface, "WindowClosing", [window](GVariant* body) {
            const auto going = wayland::windowClosingFrom(body);
            return going && going->window == window;
        });
    desktop.shell().waitForWindowAt(button.first, button.second, window);
    desktop.shell().click(button.first, button.second);
    const bool sawRelease = released->wait();
    const bool sawClosing = closing->wait();
    if (!sawRelease || !sawClosing) {
        std::fprintf(stderr, "a click on the close button: %s\n",
                     sawRelease ? "the window did not go" : "no release was reported");
        return std::nullopt;
    }
    const auto release = wayland::leftReleaseFrom(released->parameters());
    const auto close = wayland::windowClosingFrom(closing->parameters());
    return duration<double, std::milli>(close->time - release->time).count();
}

std::string range(const std::vector<std::optional<double>>& measured) {
    std::vector<double> values;
    for (const auto& value : measured) {
        if (value) {
            values.push_back(*value);
        }
    }
    if (values.empty()) {
        return "no close measured";
    }
    std::sort(values.begin(), values.end());
    char text[128];
    std::snprintf(text, sizeof text,
                  "median %.1f ms (%.1f–%.1f, %zu closes; %zu clicks not measured)",
                  values[values.size() / 2], values.front(), values.back(), values.size(),
                  measured.size() - values.size());
    return text;
}

std::string percent(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %% (%.2f–%.2f)", values[values.size() / 2],
                  values.front(), values.back());
    return text;
}

std::vector<std::optional<double>> closeMutterFramedWindows(GnomeDesktop& desktop, int count) {
    std::vector<std::optional<double>> times;
    for (int i = 0; i < count; ++i) {
        const auto app = desktop.startX11Fixture({"--class", "Measured"});
        const auto window = desktop.windowOf(app);
        times.push_back(
            releaseToClose(desktop, wl::test::ShellDriver::titleBarButton(window, 0), window.id));
    }
    return times;
}

std::vector<std::optional<double>> closeZenityWindows(GnomeDesktop& desktop,
                                                      GnomeShellSession& session, int count) {
    std::vector<std::optional<double>> times;
    auto environment = session.environment();
    environment["GDK_BACKEND"] = "wayland";
    for (int i = 0; i < count; ++i) {
        auto zenity = std::make_unique<ChildProcess>(
            std::vector<std::string>{"zenity", "--info", "--text", "measured"}, environment);
        std::vector<wayland::ShellWindow> windows;
        session.bus().waitUntil(
            [&] {
                windows = desktop.shell().windowsOf(zenity->pid());
                return !windows.empty();
            },
            wayland::kWatcherInterface, "WindowChanged");
        if (windows.empty()) {
            break;
        }
        // GTK 3's header bar: the close button's middle sits 19 px in from the frame's right edge
        // and 19 px down from its top (measured on a screenshot).
        const auto& frame = windows.front().frame;
        times.push_back(
            releaseToClose(desktop, {frame.origin.x + frame.size.width - 19, frame.origin.y + 19},
                           windows.front().id));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const seconds span(argc > 1 ? std::atoi(argv[1]) : 30);
    const int closes = argc > 2 ? std::atoi(argv[2]) : 10;
    GnomeShellSession session;
    const pid_t shell = session.shellPid();
    // The two states alternate, so that the machine's own load falls on both alike.
    constexpr int kRounds = 3;
    std::vector<double> quietIdle, quietMoving, watchingIdle, watchingMoving;
    for (int round = 0; round < kRounds; ++round) {
        {
            GnomeDesktop desktop(session);
            session.unsubscribe();
            quietIdle.push_back(shellLoad(desktop, shell, span, Pointer::Still));
            quietMoving.push_back(shellLoad(desktop, shell, span, Pointer::Moving));
        }
        GnomeDesktop desktop(session);
        desktop.startWickerlane();
        session.unsubscribe();
        watchingIdle.push_back(shellLoad(desktop, shell, span, Pointer::Still));
        watchingMoving.push_back(shellLoad(desktop, shell, span, Pointer::Moving));
        session.subscribe();
    }
    std::printf("GNOME Shell's CPU share of one core, median of %d alternating rounds of %lld s:\n",
                kRounds, static_cast<long long>(span.count()));
    std::printf("| extension | idle | pointer moving (60/s) |\n|---|---|---|\n");
    std::printf("| idle, nobody subscribed | %s | %s |\n", percent(quietIdle).c_str(),
                percent(quietMoving).c_str());
    std::printf("| watching for Wickerlane | %s | %s |\n", percent(watchingIdle).c_str(),
                percent(watchingMoving).c_str());
    std::fflush(stdout);
    GnomeDesktop desktop(session);
    desktop.startWickerlane();

    std::printf("\nFrom the release of a click on the close button to the window going:\n");
    std::printf("- X11 window, Mutter's frame: %s\n",
                range(closeMutterFramedWindows(desktop, closes)).c_str());
    if (::access("/usr/bin/zenity", X_OK) == 0) {
        std::printf("- zenity (GTK 3, Wayland, its own header bar): %s\n",
                    range(closeZenityWindows(desktop, session, closes)).c_str());
    }
    return 0;
}
