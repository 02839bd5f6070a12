#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Menu.h"
#include "platform/desktop/qt/QtImages.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/QtWorkspaceServices.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"
#include "platform/desktop/xdg/InstalledApplications.h"
#include "platform/sim/SimDesktop.h"

namespace {

namespace platform = wl::platform;
namespace qt = wl::desktop::qt;

// The running applications come from the simulated desktop; icons and links from the Qt side.
class DesktopIconsWorkspace : public platform::Workspace {
public:
    DesktopIconsWorkspace(platform::Workspace& base, qt::QtWorkspaceServices& services)
        : base_(base), services_(services) {}
    std::vector<platform::RunningApplicationRef> runningApplications() override {
        return base_.runningApplications();
    }
    platform::Subscription addObserver(
        platform::WorkspaceEvent event,
        std::function<void(const platform::WorkspaceNotification&)> handler) override {
        return base_.addObserver(event, std::move(handler));
    }
    platform::ImageRef iconForFile(const std::string& path) override {
        return services_.iconForFile(path);
    }
    bool openURL(const std::string& url) override { return services_.openURL(url); }

private:
    platform::Workspace& base_;
    qt::QtWorkspaceServices& services_;
};

// Everything a menu build touches is the desktop's own: the catalogue from desktop entries, icons
// from the icon theme, the text measure, images and the tray menu. The rest (run loop, trust,
// settings, remote configuration) is the simulated desktop's, so nothing leaves the process.
class MenuBuildPlatform : public platform::Platform {
public:
    MenuBuildPlatform()
        : installed_([this](std::function<void()> work) { sim_.runLoop().dispatchAsync(work); }),
          folder_(installed_),
          services_([this](std::string_view name) { return installed_.iconKeyOf(name); },
                    folder_.applicationsFolderPath()),
          workspace_(sim_.workspace(), services_) {
        sim_.setTrusted(true);
        installed_.firstRead();  // every build measured lists all the entries
    }

    wl::sim::SimDesktop& sim() { return sim_; }

    platform::Application& application() override { return sim_.application(); }
    platform::RunLoop& runLoop() override { return sim_.runLoop(); }
    platform::Accessibility& accessibility() override { return sim_.accessibility(); }
    platform::Workspace& workspace() override { return workspace_; }
    platform::EventMonitor& eventMonitor() override { return sim_.eventMonitor(); }
    platform::Screens& screens() override { return sim_.screens(); }
    platform::StatusBar& statusBar() override { return statusBar_; }
    platform::Images& images() override { return images_; }
    platform::TextMeasure& textMeasure() override { return textMeasure_; }
    platform::Alerts& alerts() override { return sim_.alerts(); }
    platform::Defaults& defaults() override { return sim_.defaults(); }
    platform::FileListing& fileListing() override { return folder_; }
    platform::Bundle& bundle() override { return sim_.bundle(); }
    platform::LoginItems& loginItems() override { return sim_.loginItems(); }
    platform::RemoteConfig& remoteConfig() override { return sim_.remoteConfig(); }
    platform::Output& output() override { return sim_.output(); }
    std::string accessibilitySettingsURL() override { return sim_.accessibilitySettingsURL(); }

private:
    wl::sim::SimDesktop sim_;
    wl::desktop::xdg::InstalledApplications installed_;
    wl::desktop::xdg::DesktopEntriesFolder folder_;
    qt::QtWorkspaceServices services_;
    DesktopIconsWorkspace workspace_;
    qt::QtStatusBar statusBar_;
    qt::QtImages images_;
    qt::QtTextMeasure textMeasure_;
};

// One build as the user meets it: the core builds the model, the queued work adds the rows' icon
// views, and the menu and its "Blacklisted Apps" submenu are rendered and drawn as they open.
void buildAndOpen(wl::core::Menu& menu, MenuBuildPlatform& platform) {
    menu.setupMenu();
    platform.sim().runUntilIdle();
    auto& item = static_cast<qt::QtStatusItem&>(**menu.statusItem);
    QMenu& top = item.qMenu();
    item.popUpMenu(QPoint(0, 0));
    QMenu* submenu = nullptr;
    for (QAction* action : top.actions()) {
        if (action->menu() != nullptr) {
            submenu = action->menu();
        }
    }
    submenu->popup(QPoint(200, 0));
    QCoreApplication::processEvents();
    submenu->hide();
    top.hide();
    QCoreApplication::processEvents();
    // What the event loop does between builds: the rows of the previous rendering are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::DoNotOptimize(submenu->actions().size());
}

void BM_MenuBuild(benchmark::State& state) {
    MenuBuildPlatform platform;
    wl::core::Menu menu(platform);
    platform.sim().waitForRemoteCompletions();
    platform.sim().runUntilIdle();
    buildAndOpen(menu, platform);  // first use of fonts, icon theme and styles
    for (auto _ : state) {
        buildAndOpen(menu, platform);
    }
    state.counters["applications"] =
        static_cast<double>(platform.fileListing().contentsOfApplicationsFolder()->size());
}
BENCHMARK(BM_MenuBuild)->Unit(benchmark::kMillisecond);

// N generated entries as the session's only applications. Theme icons, an absolute path and no
// icon at all, as real entries mix them.
void generateEntries(const std::filesystem::path& root, int count) {
    const std::filesystem::path applications = root / "data" / "applications";
    std::filesystem::create_directories(applications);
    const char* icons[] = {"Icon=text-editor\n", "Icon=utilities-terminal\n",
                           "Icon=/nonexistent/icon.png\n", ""};
    for (int i = 0; i < count; ++i) {
        std::ofstream(applications / ("app" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Generated Application " << i
            << "\nExec=true\n"
            << icons[i % 4];
    }
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
}

}  // namespace

// Without options the menu lists this machine's installed applications; with --entries=N, N
// generated ones (GIO reads the data directories once per process, so they are made first).
int main(int argc, char** argv) {
    QTemporaryDir generated;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--entries=", 10) == 0) {
            generateEntries(generated.path().toStdString(), std::atoi(argv[i] + 10));
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
