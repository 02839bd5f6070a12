#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/Main.h"
#include "platform/sim/SimDesktop.h"

namespace {

// Resident set size of this process in KiB, from /proc/self/statm; 0 when it cannot be read.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A tracking instance on a desktop with `count` single-window applications, closing switched on.
// The icon updates still run; only the simulated button that would show them is missing.
class TrackingDesktop {
public:
    explicit TrackingDesktop(int count) {
        for (int i = 0; i < count; ++i) {
            const wl::platform::Pid pid = desktop.launchApplication("App " + std::to_string(i));
            desktop.addWindow(pid, {{10.0 + i, 50}, {12, 12}});
            pids.push_back(pid);
        }
        desktop.setDefault("isEnabled", {true});
        desktop.setTrusted(true);
        // The simulated status button records every image it is given; without a button the
        // desktop keeps no record that grows, so what memory does is the core's.
        desktop.setStatusItemHasButton(false);
        wl::app::main(desktop);
        desktop.waitForRemoteCompletions();
        desktop.advance(2.0);
        desktop.takeOutputLines();
    }
    ~TrackingDesktop() { wl::app::destroyDelegate(); }
    TrackingDesktop(const TrackingDesktop&) = delete;
    TrackingDesktop& operator=(const TrackingDesktop&) = delete;

    wl::app::AppDelegate& delegate() { return *wl::app::delegate(); }

    wl::sim::SimDesktop desktop;
    std::vector<wl::platform::Pid> pids;
};

// One full rebuild: every registration dropped, every application observed afresh, and the icon
// updates it queues drained. The output lines are discarded inside the loop so that they do not
// pile up; that costs little next to writing them.
void BM_MonitorAllApps(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    TrackingDesktop tracking(count);
    for (auto _ : state) {
        tracking.delegate().monitorAllApps();
        tracking.desktop.runUntilIdle();
        benchmark::DoNotOptimize(tracking.desktop.takeOutputLines());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["applications"] = count;
}
BENCHMARK(BM_MonitorAllApps)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Activations among 10 applications, each followed by a quarter second of virtual time so that the
// delayed re-observations fire as they come due. Resident memory is read after a warm-up and after
// the measured activations; registrations are released at every rebuild, so it must not grow.
void BM_Activations(benchmark::State& state) {
    TrackingDesktop tracking(10);
    std::size_t next = 0;
    const auto activateNext = [&] {
        tracking.desktop.activateApplication(tracking.pids[next++ % tracking.pids.size()]);
        tracking.desktop.advance(0.25);
        benchmark::DoNotOptimize(tracking.desktop.takeOutputLines());
    };
    for (int i = 0; i < 1000; ++i) {
        activateNext();
    }
    const long before = residentKiB();
    for (auto _ : state) {
        activateNext();
    }
    tracking.desktop.advance(2.0);
    tracking.desktop.takeOutputLines();
    const long after = residentKiB();
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_after_KiB"] = static_cast<double>(after);
    state.counters["rss_growth_KiB"] = static_cast<double>(after - before);
    state.counters["observers"] = static_cast<double>(tracking.delegate().observers->size());
}
BENCHMARK(BM_Activations)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
