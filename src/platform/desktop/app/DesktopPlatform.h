#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/desktop/app/DesktopBundle.h"
#include "platform/desktop/app/LinesOutBeforeWaiting.h"
#include "platform/desktop/app/StdoutOutput.h"
#include "platform/desktop/qt/QtAlerts.h"
#include "platform/desktop/qt/QtApplication.h"
#include "platform/desktop/qt/QtImages.h"
#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/QtWorkspaceServices.h"
#include "platform/desktop/qt/WidthsMeasuredAhead.h"
#include "platform/desktop/wayland/WaylandDesktop.h"
#include "platform/desktop/x11/X11Desktop.h"
#include "platform/desktop/xdg/AutostartLoginItems.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"
#include "platform/desktop/xdg/InstalledApplications.h"
#include "platform/desktop/xdg/JsonDefaults.h"

namespace wl::desktop::app {

// The Linux desktop as the core sees it (X11, or GNOME on Wayland through its Shell extension): a
// plain composition of the backend's parts. Needs the
// QApplication to exist first; construct and destroy it on the main thread.
class DesktopPlatform final : public platform::Platform {
public:
    // `onDisplayLost` writes the line about a lost X connection (the loss as the connection words
    // it); the program then quits with status 1.
    explicit DesktopPlatform(std::function<void(const std::string& loss)> onDisplayLost);
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    platform::Application& application() override { return application_; }
    platform::RunLoop& runLoop() override { return runLoop_; }
    platform::Accessibility& accessibility() override { return *watching_.accessibility; }
    platform::Workspace& workspace() override { return *watching_.workspace; }
    platform::EventMonitor& eventMonitor() override { return *watching_.eventMonitor; }
    platform::Screens& screens() override { return *watching_.screens; }
    platform::StatusBar& statusBar() override { return statusBar_; }
    platform::Images& images() override { return images_; }
    platform::TextMeasure& textMeasure() override { return textMeasure_; }
    platform::Alerts& alerts() override { return alerts_; }
    platform::Defaults& defaults() override { return defaults_; }
    platform::FileListing& fileListing() override { return fileListing_; }
    platform::Bundle& bundle() override { return bundle_; }
    platform::LoginItems& loginItems() override { return loginItems_; }
    platform::RemoteConfig& remoteConfig() override { return *remoteConfig_; }
    platform::Output& output() override { return output_; }
    std::string accessibilitySettingsURL() override;

    DesktopRunLoop& desktopRunLoop() { return runLoop_; }
    StdoutOutput& desktopOutput() { return output_; }
    qt::QtStatusBar& qtStatusBar() { return statusBar_; }

private:
    // The parts that watch other programs, from the backend this session needs.
    struct Watching {
        platform::Accessibility* accessibility = nullptr;
        platform::Workspace* workspace = nullptr;
        platform::EventMonitor* eventMonitor = nullptr;
        platform::Screens* screens = nullptr;
    };
    Watching startWatching(std::function<void(const std::string&)> onDisplayLost);
    qt::QtStatusBar::HostFactory statusIconHosts();
    std::optional<x11::CloseButtonSide> closeButtonSideSetting();
    x11::X11DesktopOptions x11Options(std::function<void(const std::string&)> onDisplayLost);
    x11::ApplicationNamer applicationNamer();
    x11::WorkspaceServices workspaceServices();
    std::unique_ptr<platform::RemoteConfig> makeRemoteConfig();
    void prepareHandover(const xdg::DesktopEntries& read, std::function<void()> ready);

    // Declared in the order they are needed; destroyed the other way round, so the run loop and
    // the output outlive everything that may still queue work or write a line.
    StdoutOutput output_;
    LinesOutBeforeWaiting linesOut_{output_};
    qt::QtApplication application_;
    qt::QtRunLoop runLoop_;
    xdg::JsonDefaults defaults_;
    xdg::InstalledApplications installed_;
    xdg::DesktopEntriesFolder fileListing_;
    qt::QtImages images_;
    qt::QtTextMeasure textMeasure_;
    qt::WidthsMeasuredAhead widthsAhead_{textMeasure_, runLoop_};
    qt::QtAlerts alerts_;
    qt::QtStatusBar statusBar_;
    qt::QtWorkspaceServices workspaceServices_;
    DesktopBundle bundle_;
    xdg::AutostartLoginItems loginItems_;
    std::unique_ptr<platform::RemoteConfig> remoteConfig_;
    std::unique_ptr<x11::X11Desktop> x11_;
    std::unique_ptr<wayland::WaylandDesktop> wayland_;
    Watching watching_;
    platform::Subscription memoryAfterReads_;
};

}  // namespace wl::desktop::app
