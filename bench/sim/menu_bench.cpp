#include <benchmark/benchmark.h>

#include <string>

#include "core/Menu.h"
#include "platform/sim/SimDesktop.h"

namespace {

// One whole menu build with N installed applications: listing the folder, one icon lookup and
// one text measure per application, every row, and the icon views added by the queued work
// items afterwards (drained, so each iteration leaves nothing behind for the next).
void BM_MenuBuild(benchmark::State& state) {
    const auto applications = static_cast<int>(state.range(0));
    wl::sim::SimDesktop desktop;
    desktop.setTrusted(true);
    for (int i = 0; i < applications; ++i) {
        desktop.addInstalledEntry("Application " + std::to_string(i) + ".app");
    }
    wl::core::Menu menu(desktop);
    desktop.waitForRemoteCompletions();
    desktop.runUntilIdle();

    for (auto _ : state) {
        menu.setupMenu();
        desktop.runUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * applications);
    state.counters["applications"] = applications;
}
BENCHMARK(BM_MenuBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
