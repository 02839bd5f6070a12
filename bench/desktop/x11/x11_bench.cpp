// The X11 backend on real X servers (Xvfb + Openbox), side by side in one run:
//  - BM_MonitorAllApps: Wickerlane's rebuild with 50 single-window clients, in process on the
//    desktop platform, against the raw xcb reads of the same windows, one request and one reply at
//    a time (BM_SynchronousQueryPass) and all requests first, then all replies
//    (BM_PipelinedQueryPass);
//  - BM_CloseFloor and BM_ReleaseToTermination: build/wickerlane running; from the XTEST release
//    on a fixture's close button until the window manager unmaps the window (seen by this
//    process's own connection: the floor no watcher can beat), and until the fixture's process is
//    gone (one close per repetition);
//  - BM_Activation: build/wickerlane's CPU time per real activation with 2 and with 50 clients,
//    its lines written to a pipe this process reads.
// Benchmark results go to stderr; Wickerlane's own lines (stdout) are discarded.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ResultsOnStderr.h"
#include "app/AppDelegate.h"
#include "platform/desktop/app/DesktopPlatform.h"
#include "support/DesktopHarness.h"

namespace {

using namespace wl::test;
constexpr int kClients = 50;

// --- the rebuild, in process -------------------------------------------------------------------

struct RebuildScene {
    XSession session;
    std::vector<FixtureClient> clients;
    std::unique_ptr<XDriver> driver;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<wl::desktop::app::DesktopPlatform> platform;
    std::unique_ptr<wl::app::AppDelegate> delegate;
    std::vector<xcb_window_t> windows;
};
RebuildScene* scene = nullptr;

void startRebuildScene() {
    scene = new RebuildScene;
    // This process is a program on that desktop.
    for (const auto& [key, value] : scene->session.environment()) {
        ::setenv(key.c_str(), value.c_str(), 1);
    }
    std::filesystem::create_directories(scene->session.configHome() / "wickerlane");
    std::ofstream(scene->session.configHome() / "wickerlane/defaults.json")
        << R"({"isEnabled": true, "remoteConfigURL": "http://127.0.0.1:9/remote-config.json"})";
    scene->driver = std::make_unique<XDriver>(scene->session.display());
    for (int i = 0; i < kClients; ++i) {
        const std::string name = "Client" + std::to_string(i + 1);
        std::vector<std::string> argv{WICKERLANE_FIXTURE_CLIENT, "--class", name};
        scene->clients.push_back(
            {std::make_unique<ChildProcess>(argv, scene->session.environment()), {}});
    }
    for (auto& client : scene->clients) {
        const auto line = client.process->waitForLine(
            [](const std::string& l) { return l.starts_with("mapped "); });
        const auto window =
            static_cast<xcb_window_t>(std::stoul(line.value().substr(7), nullptr, 16));
        if (!scene->driver->waitForManaged(window)) {
            throw std::runtime_error("a client was not managed");
        }
        client.windows.push_back(window);
        scene->windows.push_back(window);
    }
    static int argc = 1;
    static char name[] = "wickerlane-x11-bench";
    static char* argv[] = {name, nullptr};
    scene->qt = std::make_unique<QApplication>(argc, argv);
    scene->platform =
        std::make_unique<wl::desktop::app::DesktopPlatform>([](const std::string&) {});
    scene->delegate = std::make_unique<wl::app::AppDelegate>(*scene->platform);
    scene->delegate->applicationDidFinishLaunching();
    // Let the backend read the desktop: it knows every client once the events are through.
    const Deadline deadline;
    while (scene->platform->workspace().runningApplications().size() < kClients + 0u) {
        if (deadline.passed()) {
            throw std::runtime_error("the backend did not see every client");
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
}

void stopRebuildScene() {
    scene->delegate.reset();
    scene->platform.reset();
    scene->qt.reset();
    delete scene;
    scene = nullptr;
}

void BM_MonitorAllApps(benchmark::State& state) {
    for (auto _ : state) {
        scene->delegate->monitorAllApps();
    }
    state.counters["registrations"] = static_cast<double>(scene->delegate->observers->size());
}

// The query-pass baselines' own connection to the scene's server, with the atoms they read.
struct QueryConnection {
    explicit QueryConnection(const std::string& display)
        : c(xcb_connect(display.c_str(), nullptr)),
          root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {
        xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr);
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr);
        wmState = reply->atom;
        std::free(reply);
    }
    ~QueryConnection() {
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(c);
    }
    QueryConnection(const QueryConnection&) = delete;
    QueryConnection& operator=(const QueryConnection&) = delete;

    xcb_connection_t* c;
    xcb_ewmh_connection_t ewmh{};
    xcb_window_t root;
    xcb_atom_t wmState = XCB_NONE;
};

// What a backend without a mirror would do at every rebuild: read the client list, then for every
// window its pid, class, type, frame extents, geometry and root position, WM state, each request
// waiting for its reply before the next is sent.
void BM_SynchronousQueryPass(benchmark::State& state) {
    QueryConnection query(scene->session.display());
    xcb_connection_t* c = query.c;
    xcb_ewmh_connection_t& ewmh = query.ewmh;
    const xcb_window_t root = query.root;
    const xcb_atom_t wmState = query.wmState;
    const auto property = [c](xcb_window_t w, xcb_atom_t atom, std::uint32_t longs) {
        std::free(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    };
    std::size_t windows = 0;
    for (auto _ : state) {
        xcb_ewmh_get_windows_reply_t list{};
        xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &list, nullptr);
        windows = list.windows_len;
        for (std::uint32_t i = 0; i < list.windows_len; ++i) {
            const xcb_window_t w = list.windows[i];
            const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            std::free(
                xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
            property(w, XCB_ATOM_WM_CLASS, 2048);
            property(w, ewmh._NET_WM_WINDOW_TYPE, 32);
            property(w, ewmh._NET_FRAME_EXTENTS, 4);
            std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
            std::free(xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
            property(w, wmState, 2);
        }
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    state.counters["windows"] = static_cast<double>(windows);
}

// The same reads as BM_SynchronousQueryPass, but as a careful backend without a mirror would send
// them: every request of the pass first, then every reply, so the pass waits for one round trip.
void BM_PipelinedQueryPass(benchmark::State& state) {
    QueryConnection query(scene->session.display());
    xcb_connection_t* c = query.c;
    xcb_ewmh_connection_t& ewmh = query.ewmh;
    const xcb_window_t root = query.root;
    const xcb_atom_t wmState = query.wmState;
    struct Cookies {
        xcb_res_query_client_ids_cookie_t pid;
        xcb_get_property_cookie_t wmClass, type, extents, state;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
    };
    const auto property = [c](xcb_window_t w, xcb_atom_t atom, std::uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    };
    const auto drop = [c](xcb_get_property_cookie_t cookie) {
        std::free(xcb_get_property_reply(c, cookie, nullptr));
    };
    std::size_t windows = 0;
    std::vector<Cookies> cookies;
    for (auto _ : state) {
        xcb_ewmh_get_windows_reply_t list{};
        xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &list, nullptr);
        windows = list.windows_len;
        cookies.clear();
        for (std::uint32_t i = 0; i < list.windows_len; ++i) {
            const xcb_window_t w = list.windows[i];
            const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            cookies.push_back(
                {xcb_res_query_client_ids(c, 1, &spec), property(w, XCB_ATOM_WM_CLASS, 2048),
                 property(w, ewmh._NET_WM_WINDOW_TYPE, 32), property(w, ewmh._NET_FRAME_EXTENTS, 4),
                 property(w, wmState, 2), xcb_get_geometry(c, w),
                 xcb_translate_coordinates(c, w, root, 0, 0)});
        }
        for (const Cookies& window : cookies) {
            std::free(xcb_res_query_client_ids_reply(c, window.pid, nullptr));
            drop(window.wmClass);
            drop(window.type);
            drop(window.extents);
            drop(window.state);
            std::free(xcb_get_geometry_reply(c, window.geometry, nullptr));
            std::free(xcb_translate_coordinates_reply(c, window.position, nullptr));
        }
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    state.counters["windows"] = static_cast<double>(windows);
}

// --- press to termination, activations and idle, against build/wickerlane -------------------

DesktopHarness* desktop = nullptr;

// What one close by the button is timed to: the window manager taking the window away (seen by
// this process's own connection, an independent X client) or the owner's exit.
enum class CloseEnd { WindowUnmapped, OwnerExited };

// From the release of the left button on a fixture's real close button (the window manager acts
// on the release) to `end`; one close per repetition.
void closeByButton(benchmark::State& state, CloseEnd end) {
    for (auto _ : state) {
        auto fixture = desktop->startFixture({"--class", "Target"});
        if (!desktop->waitForObservation("Target")) {
            state.SkipWithError("not observed");
            return;
        }
        const xcb_window_t window = fixture.windows[0];
        XTestConnection watcher(desktop->session().display());
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(watcher.raw(), window, XCB_CW_EVENT_MASK, &mask);
        watcher.sync();
        const auto [x, y] = desktop->closeButtonCenter(window);
        desktop->x().pressLeft(x, y);
        xcb_connection_t* c = desktop->x().raw();
        const auto start = std::chrono::steady_clock::now();
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        std::chrono::steady_clock::time_point finish;
        bool done = false;
        if (end == CloseEnd::WindowUnmapped) {
            done = watcher.waitUntil(
                [&] { return done; }, Deadline(),
                [&](const xcb_generic_event_t& event) {
                    if ((event.response_type & 0x7f) == XCB_UNMAP_NOTIFY && !done) {
                        finish = std::chrono::steady_clock::now();
                        done = true;
                    }
                });
        }
        const auto status = fixture.process->waitForExit();
        if (end == CloseEnd::OwnerExited) {
            finish = std::chrono::steady_clock::now();
            done = status.has_value();
        }
        if (!done || !status) {
            state.SkipWithError("the close was not seen through");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(finish - start).count());
    }
}

void BM_CloseFloor(benchmark::State& state) {
    closeByButton(state, CloseEnd::WindowUnmapped);
}

void BM_ReleaseToTermination(benchmark::State& state) {
    closeByButton(state, CloseEnd::OwnerExited);
}

// CPU time of every thread of `pid` so far, in nanoseconds (the scheduler's own account).
double cpuNanoseconds(pid_t pid) {
    double total = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running) {
            total += running;
        }
    }
    return total;
}

std::vector<FixtureClient> activationClients;

// Starts fixture clients until `count` are running, each named ClientN; returns once Wickerlane
// observed the last.
void runClients(std::size_t count) {
    while (activationClients.size() < count) {
        const std::string name = "Client" + std::to_string(activationClients.size() + 1);
        activationClients.push_back(desktop->startFixture({"--class", name}));
        if (!desktop->waitForObservation(name)) {
            throw std::runtime_error("Wickerlane did not observe " + name);
        }
    }
}

// A real activation as the user causes one: the window manager makes another window active,
// build/wickerlane hears it, rebuilds every registration and writes every line (to the pipe this
// process reads), and two seconds later looks at the activated application once more. Its CPU time
// over all its threads, per activation, including that late look; `range(0)` clients run, and
// activations alternate between the first two.
void BM_Activation(benchmark::State& state) {
    runClients(static_cast<std::size_t>(state.range(0)));
    const std::string last = observingLine("Client" + std::to_string(state.range(0)));
    const pid_t pid = desktop->wickerlane().pid();
    // Past every delayed look of the start-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    constexpr int kActivations = 100;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double before = cpuNanoseconds(pid);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kActivations; ++i) {
            desktop->x().requestActivate(
                activationClients[static_cast<std::size_t>(i % 2)].windows[0]);
            desktop->x().sync();
            if (!desktop->wickerlane().waitForLine(last)) {
                const auto& lines = desktop->wickerlane().lines();
                std::string error = "activation " + std::to_string(i) + " was not seen through:";
                for (std::size_t l = lines.size() > 3 ? lines.size() - 3 : 0; l < lines.size();
                     ++l) {
                    error += " | " + lines[l];
                }
                state.SkipWithError(error.c_str());
                return;
            }
        }
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        cpu = cpuNanoseconds(pid) - before;
        state.SetIterationTime(cpu / 1e9 / kActivations);
    }
    state.counters["cpu_us_per_activation"] = cpu / 1e3 / kActivations;
    state.counters["wall_ms_per_activation"] = wall * 1e3 / kActivations;
    state.counters["applications"] = static_cast<double>(state.range(0) + 1);  // and the sentinel
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    wl::bench::reportOnStderrOnly(reporter);

    startRebuildScene();
    benchmark::RegisterBenchmark("BM_MonitorAllApps/50", BM_MonitorAllApps);
    benchmark::RegisterBenchmark("BM_SynchronousQueryPass/50", BM_SynchronousQueryPass);
    benchmark::RegisterBenchmark("BM_PipelinedQueryPass/50", BM_PipelinedQueryPass);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    stopRebuildScene();

    desktop = new DesktopHarness;
    desktop->startWickerlane();
    // The floor and the whole close, alternating, so both see the same load.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, function] :
             {std::pair{"BM_CloseFloor", &BM_CloseFloor},
              std::pair{"BM_ReleaseToTermination", &BM_ReleaseToTermination}}) {
            benchmark::RegisterBenchmark(name, function)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(15)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) {
                                        return *std::min_element(v.begin(), v.end());
                                    })
                ->ComputeStatistics("max",
                                    [](const std::vector<double>& v) {
                                        return *std::max_element(v.begin(), v.end());
                                    })
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const int clients : {2, 50}) {
        benchmark::RegisterBenchmark("BM_Activation", BM_Activation)
            ->Arg(clients)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    activationClients.clear();
    delete desktop;
    benchmark::Shutdown();
    return 0;
}
