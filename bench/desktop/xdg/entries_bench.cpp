// What the desktop pays for the catalogue: reading every desktop entry, beside GIO's
// desktop-app-info reading the same entries (what the desktop's own launchers do), and the cached
// list a menu build and the naming of each new application use until the entries change.
//
// GIO reads the data directories once per process, so the entries are made before anything asks
// it: `wickerlane-entries-bench --entries=N` lists N generated entries (200 without the option).
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"
#include "platform/desktop/xdg/InstalledApplications.h"

namespace {

namespace fs = std::filesystem;
using wl::desktop::xdg::DesktopEntries;
using wl::desktop::xdg::DesktopEntriesFolder;
using wl::desktop::xdg::InstalledApplications;

// N ordinary entries with a few localized names each, as installed desktops have them, made the
// session's only applications.
class EntriesSession {
public:
    explicit EntriesSession(int count) {
        char pattern[] = "/tmp/wickerlane-entries-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        const fs::path applications = root_ / "data" / "applications";
        fs::create_directories(applications);
        for (int i = 0; i < count; ++i) {
            const std::string id = "org.example.App" + std::to_string(i);
            std::ofstream(applications / (id + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Application " << i
                << "\nName[de]=Anwendung " << i << "\nName[fr]=Application " << i
                << "\nComment=A benchmark entry\nExec=true app" << i << " %U\nIcon=" << id
                << "\nStartupWMClass=app" << i << "\nCategories=Utility;\n";
        }
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
    }
    ~EntriesSession() { fs::remove_all(root_); }

private:
    fs::path root_;
};

void BM_ReadEntries(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        count = DesktopEntries::loadFromEnvironment().entries().size();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ReadEntries)->Unit(benchmark::kMillisecond);

// The baseline: GIO's list of the same entries, the names of those that should show.
void BM_ReadEntriesWithGio(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        GList* all = g_app_info_get_all();
        for (GList* item = all; item != nullptr; item = item->next) {
            if (g_app_info_should_show(G_APP_INFO(item->data))) {
                benchmark::DoNotOptimize(g_app_info_get_name(G_APP_INFO(item->data)));
                ++count;
            }
        }
        g_list_free_full(all, g_object_unref);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ReadEntriesWithGio)->Unit(benchmark::kMillisecond);

void BM_ListApplicationsFolderCached(benchmark::State& state) {
    // This thread stands in for the main thread: the read is handed over when its queued work
    // runs here.
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
    InstalledApplications installed([&](std::function<void()> work) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(work));
    });
    installed.firstRead();
    while (installed.current()->entries().empty()) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(queued);
        }
        for (auto& item : work) {
            item();
        }
    }
    DesktopEntriesFolder folder(installed);
    std::size_t count = folder.contentsOfApplicationsFolder()->size();
    for (auto _ : state) {
        count = folder.contentsOfApplicationsFolder()->size();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ListApplicationsFolderCached)->Unit(benchmark::kMillisecond);

void BM_NameRunningApplication(benchmark::State& state) {
    const DesktopEntries entries = DesktopEntries::loadFromEnvironment();
    // The worst case: no entry matches, so every pass runs to the end.
    for (auto _ : state) {
        benchmark::DoNotOptimize(entries.applicationName("unknown", "Unknown", "unknown"));
    }
}
BENCHMARK(BM_NameRunningApplication);

}  // namespace

int main(int argc, char** argv) {
    int count = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0) {
            count = std::atoi(argv[i] + 10);
        }
    }
    const EntriesSession session(count);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
