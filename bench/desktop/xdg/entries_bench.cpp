// What a menu build pays on the desktop for the catalogue: every build reads all desktop entries
// afresh, and every running application is named against them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"

namespace {

namespace fs = std::filesystem;
using wl::desktop::xdg::DesktopEntries;
using wl::desktop::xdg::DesktopEntriesFolder;

// N ordinary entries with a few localized names each, as installed desktops have them.
class EntriesDir {
public:
    explicit EntriesDir(int count) {
        char pattern[] = "/tmp/wickerlane-entries-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(applications());
        for (int i = 0; i < count; ++i) {
            const std::string id = "org.example.App" + std::to_string(i);
            std::ofstream(applications() / (id + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Application " << i
                << "\nName[de]=Anwendung " << i << "\nName[fr]=Application " << i
                << "\nComment=A benchmark entry\nExec=/usr/bin/app" << i << " %U\nIcon=" << id
                << "\nStartupWMClass=app" << i << "\nCategories=Utility;\n";
        }
    }
    ~EntriesDir() { fs::remove_all(root_); }
    fs::path applications() const { return root_ / "applications"; }

private:
    fs::path root_;
};

void BM_ListApplicationsFolder(benchmark::State& state) {
    EntriesDir dir(static_cast<int>(state.range(0)));
    DesktopEntriesFolder folder({dir.applications()});
    for (auto _ : state) {
        benchmark::DoNotOptimize(folder.contentsOfApplicationsFolder());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListApplicationsFolder)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NameRunningApplication(benchmark::State& state) {
    EntriesDir dir(static_cast<int>(state.range(0)));
    const DesktopEntries entries = DesktopEntries::loadFrom({dir.applications()});
    // The worst case: no entry matches, so every pass runs to the end.
    for (auto _ : state) {
        benchmark::DoNotOptimize(entries.applicationName("unknown", "Unknown", "unknown"));
    }
}
BENCHMARK(BM_NameRunningApplication)->Arg(200)->Arg(1000);

}  // namespace
