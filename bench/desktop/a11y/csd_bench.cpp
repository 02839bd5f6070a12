// Windows that draw their own title bar, on real X servers (Xvfb + Openbox) with a session bus
// and the accessibility bus, side by side in one run:
//  - BM_CloseButtonKnown/<application>: from a new application's window being on screen until
//    the accessibility-bus reader reports where its close button is (a GTK 3 header bar, GTK 4);
//    each repetition is a new process, so every search starts cold;
//  - BM_Rebuild/<desktop> and BM_Activation/<desktop>: one rebuild (drop every registration,
//    observe every application again), and one whole application activation, in Wickerlane in
//    process on the desktop platform, with 20 windows that draw their own title bar next to 20
//    framed ones, against 40 framed ones. CPU time is the whole process's, the reader's thread
//    included.
// Results go to stderr; Wickerlane's own lines (stdout) are discarded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ResultsOnStderr.h"
#include "app/AppDelegate.h"
#include "platform/desktop/a11y/AccessibilityBus.h"
#include "platform/desktop/app/DesktopPlatform.h"
#include "support/DesktopHarness.h"
#include "support/WorkQueue.h"

namespace {

using namespace wl::test;
using wl::desktop::a11y::AccessibilityBus;
using wl::desktop::a11y::CloseButtonLocation;

// This process is a program on the test desktop: the reader and Qt find the desktop's display
// and session bus in its environment.
void joinDesktop(XSession& session) {
    for (const auto& [key, value] : session.environment()) {
        ::setenv(key.c_str(), value.c_str(), 1);
    }
}

// --- from mapping to a known close button -------------------------------------------------

DesktopHarness* desktop = nullptr;
WorkQueue* results = nullptr;
AccessibilityBus* reader = nullptr;

void BM_CloseButtonKnown(benchmark::State& state, Toolkit toolkit) {
    for (auto _ : state) {
        FixtureClient started;
        try {
            started = desktop->startGtkFixture(toolkit, "Timed");
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        // What the X side knows when the window is managed: its owner and its size.
        const auto frame = desktop->x().frameOf(started.windows.at(0)).value();
        std::optional<CloseButtonLocation> location;
        const auto start = std::chrono::steady_clock::now();
        auto watch = reader->watch(
            {started.process->pid(), {double(frame.width), double(frame.height)}},
            [&location](std::optional<CloseButtonLocation> found) { location = found; });
        const bool found = results->runUntil([&location] { return location.has_value(); });
        const auto end = std::chrono::steady_clock::now();
        if (!found) {
            state.SkipWithError("the close button was never found");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// --- CPU per activation -------------------------------------------------------------------

struct ActivationScene {
    XSession session;
    std::unique_ptr<XDriver> driver;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<wl::desktop::app::DesktopPlatform> platform;
    std::unique_ptr<wl::app::AppDelegate> delegate;
};

constexpr int kPerKind = 20;

std::unique_ptr<ActivationScene> startActivationScene(int clientSide, int framed) {
    auto scene = std::make_unique<ActivationScene>();
    scene->session.startSessionBus();
    joinDesktop(scene->session);
    std::filesystem::create_directories(scene->session.configHome() / "wickerlane");
    std::ofstream(scene->session.configHome() / "wickerlane/defaults.json")
        << R"({"isEnabled": true, "remoteConfigURL": "http://127.0.0.1:9/remote-config.json"})";
    scene->driver = std::make_unique<XDriver>(scene->session.display());
    auto gtkEnvironment = scene->session.environment();
    gtkEnvironment.erase("XDG_DATA_DIRS");  // GTK finds its schemas in the system's
    for (int i = 0; i < clientSide; ++i) {
        scene->clients.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{WICKERLANE_CSD_GTK3_CLIENT, "--class",
                                     "Drawn" + std::to_string(i + 1)},
            gtkEnvironment));
    }
    for (int i = 0; i < framed; ++i) {
        scene->clients.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{WICKERLANE_FIXTURE_CLIENT, "--class",
                                     "Framed" + std::to_string(i + 1)},
            scene->session.environment()));
    }
    for (auto& client : scene->clients) {
        const auto line =
            client->waitForLine([](const std::string& l) { return l.starts_with("mapped "); });
        if (!line || !scene->driver->waitForManaged(
                         static_cast<xcb_window_t>(std::stoul(line->substr(7), nullptr, 16)))) {
            throw std::runtime_error("a client was not managed");
        }
    }
    static int argc = 1;
    static char name[] = "wickerlane-csd-bench";
    static char* argv[] = {name, nullptr};
    scene->qt = std::make_unique<QApplication>(argc, argv);
    scene->platform =
        std::make_unique<wl::desktop::app::DesktopPlatform>([](const std::string&) {});
    scene->delegate = std::make_unique<wl::app::AppDelegate>(*scene->platform);
    scene->delegate->applicationDidFinishLaunching();
    // Every window registered, those that draw their own title bar included: the reader has
    // found every button.
    const Deadline deadline(std::chrono::seconds(60));
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        scene->delegate->monitorAllApps();
        if (scene->delegate->observers->size() == scene->clients.size()) {
            break;
        }
        if (deadline.passed()) {
            throw std::runtime_error("not every close button was found");
        }
    }
    return scene;
}

// The rebuild alone, with the icon work it queues: what an activation costs per window.
void BM_Rebuild(benchmark::State& state, ActivationScene* scene) {
    for (auto _ : state) {
        scene->delegate->monitorAllApps();
        QCoreApplication::processEvents();
    }
    state.counters["registrations"] = static_cast<double>(scene->delegate->observers->size());
}

// The whole activation, with the work it queues; the delayed re-observations of earlier
// activations run within later ones, as they do on a desktop. Both desktops run the same number.
void BM_Activation(benchmark::State& state, ActivationScene* scene) {
    const auto applications = scene->platform->workspace().runningApplications();
    std::size_t next = 0;
    for (auto _ : state) {
        scene->delegate->applicationActivated({applications[next++ % applications.size()]});
        QCoreApplication::processEvents();
    }
    state.counters["registrations"] = static_cast<double>(scene->delegate->observers->size());
}

void runBenchmarks(benchmark::ConsoleReporter& reporter);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    wl::bench::reportOnStderrOnly(reporter);
    try {
        runBenchmarks(reporter);
    } catch (const std::exception& e) {
        // Caught, so that every desktop and client started so far is stopped on the way out.
        std::cerr << "wickerlane-csd-bench: " << e.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

namespace {

void runBenchmarks(benchmark::ConsoleReporter& reporter) {
    {
        DesktopHarness harness;
        harness.session().startSessionBus();
        joinDesktop(harness.session());
        WorkQueue queue;
        AccessibilityBus bus(queue.poster(), [](const std::string& reason) {
            std::cerr << "no accessibility bus: " << reason << "\n";
        });
        desktop = &harness;
        results = &queue;
        reader = &bus;
        for (const Toolkit toolkit : {Toolkit::Gtk3, Toolkit::Gtk4}) {
            benchmark::RegisterBenchmark(
                (std::string("BM_CloseButtonKnown/") + toolkitName(toolkit)).c_str(),
                BM_CloseButtonKnown, toolkit)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(10)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) {
                                        return v.empty() ? 0.0
                                                         : *std::min_element(v.begin(), v.end());
                                    })
                ->ComputeStatistics("max",
                                    [](const std::vector<double>& v) {
                                        return v.empty() ? 0.0
                                                         : *std::max_element(v.begin(), v.end());
                                    })
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
    }

    for (const auto& [label, clientSide, framed] :
         {std::tuple{"drawn20_framed20", kPerKind, kPerKind},
          std::tuple{"framed40", 0, 2 * kPerKind}}) {
        auto scene = startActivationScene(clientSide, framed);
        benchmark::RegisterBenchmark((std::string("BM_Rebuild/") + label).c_str(), BM_Rebuild,
                                     scene.get())
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Activation/") + label).c_str(), BM_Activation,
                                     scene.get())
            ->Iterations(2000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        scene->delegate.reset();
        scene->platform.reset();
        scene->qt.reset();
    }
}

}  // namespace
