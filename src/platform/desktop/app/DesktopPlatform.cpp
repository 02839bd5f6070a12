#include "platform/desktop/app/DesktopPlatform.h"

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <utility>

#include "menu/StatusMenuBuilder.h"
#include "platform/Settings.h"
#include "platform/desktop/app/ShellStatusIconHost.h"
#include "platform/desktop/net/CurlRemoteConfig.h"
#include "platform/desktop/net/SwitchedOffRemoteConfig.h"
#include "platform/desktop/qt/HelpPage.h"
#include "platform/desktop/qt/TrayIconHost.h"
#include "platform/desktop/wayland/WaylandSession.h"

namespace wl::desktop::app {

DesktopPlatform::DesktopPlatform(std::function<void(const std::string& loss)> onDisplayLost)
    : defaults_(xdg::JsonDefaults::defaultFilePath(), output_),
      installed_([this](std::function<void()> work) { runLoop_.dispatchAsync(std::move(work)); },
                 [this](const xdg::DesktopEntries& read, std::function<void()> ready) {
                     prepareHandover(read, std::move(ready));
                 }),
      fileListing_(installed_),
      statusBar_(statusIconHosts()),
      workspaceServices_([this](std::string_view name) { return installed_.iconKeyOf(name); },
                         fileListing_.applicationsFolderPath()),
      loginItems_(xdg::AutostartLoginItems::defaultAutostartDir(),
                  xdg::AutostartLoginItems::currentExecutable()),
      remoteConfig_(makeRemoteConfig()),
      watching_(startWatching(std::move(onDisplayLost))),
      memoryAfterReads_(installed_.observeReads([this] {
          // Reading the entries and building the menu anew free far more than they keep, most of
          // it at start-up; nothing else hands that memory back while Wickerlane idles. Queued, so
          // that it comes after the rebuild the read causes.
          runLoop_.dispatchAsync([] { malloc_trim(0); });
      })) {}

void DesktopPlatform::prepareHandover(const xdg::DesktopEntries& read,
                                      std::function<void()> ready) {
    // The menu built when the entries are handed over measures every name; measured here first,
    // a slice per turn, the build only looks the widths up and the tray icon answers meanwhile.
    std::vector<std::string> names;
    names.reserve(read.entries().size());
    for (const xdg::DesktopEntry& entry : read.entries()) {
        names.emplace_back(entry.name);
    }
    widthsAhead_.measure(std::move(names), menu::StatusMenuBuilder::kApplicationNameFontSize,
                         std::move(ready));
}

qt::QtStatusBar::HostFactory DesktopPlatform::statusIconHosts() {
    // GNOME has no system tray: on its Wayland session the icon goes into the Shell's top bar.
    return [this]() -> std::unique_ptr<qt::StatusIconHost> {
        if (wayland_) {
            return std::make_unique<ShellStatusIconHost>(*wayland_);
        }
        return std::make_unique<qt::TrayIconHost>();
    };
}

DesktopPlatform::~DesktopPlatform() = default;

std::unique_ptr<platform::RemoteConfig> DesktopPlatform::makeRemoteConfig() {
    if (const auto url = net::CurlRemoteConfig::urlFromSettings(defaults_)) {
        return std::make_unique<net::CurlRemoteConfig>(*url);
    }
    return std::make_unique<net::SwitchedOffRemoteConfig>(output_);
}

DesktopPlatform::Watching DesktopPlatform::startWatching(
    std::function<void(const std::string&)> onDisplayLost) {
    // On GNOME's Wayland session only the Shell sees other programs' windows and presses.
    if (const auto shell = wayland::gnomeShellCompositor()) {
        wayland::WaylandDesktopOptions options;
        options.namer = applicationNamer();
        options.services = workspaceServices();
        options.closeButtonSide = closeButtonSideSetting();
        // GNOME Shell's presses never reach the menu under Xwayland: close it on any press that
        // is not on one of Wickerlane's own windows.
        options.pressedElsewhere = [] {
            while (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        };
        wayland_ = std::make_unique<wayland::WaylandDesktop>(runLoop_, output_, ::getpid(), *shell,
                                                             std::move(options));
        return {&wayland_->accessibility(), &wayland_->workspace(), &wayland_->eventMonitor(),
                &wayland_->screens()};
    }
    x11_ = std::make_unique<x11::X11Desktop>(runLoop_, output_, ::getpid(),
                                             x11Options(std::move(onDisplayLost)));
    return {&x11_->accessibility(), &x11_->workspace(), &x11_->eventMonitor(), &x11_->screens()};
}

x11::ApplicationNamer DesktopPlatform::applicationNamer() {
    return
        [this](std::string_view instance, std::string_view wmClass, std::string_view executable) {
            return installed_.applicationName(instance, wmClass, executable);
        };
}

x11::WorkspaceServices DesktopPlatform::workspaceServices() {
    x11::WorkspaceServices services;
    services.iconForFile = [this](const std::string& path) {
        return workspaceServices_.iconForFile(path);
    };
    services.openURL = [this](const std::string& url) { return workspaceServices_.openURL(url); };
    return services;
}

std::optional<x11::CloseButtonSide> DesktopPlatform::closeButtonSideSetting() {
    return x11::closeButtonSideFromSetting(
        defaults_.stringForKey(platform::keyOf(platform::Setting::CloseButtonSide)));
}

x11::X11DesktopOptions DesktopPlatform::x11Options(
    std::function<void(const std::string&)> onDisplayLost) {
    x11::X11DesktopOptions options;
    options.closeButtonSide = closeButtonSideSetting();
    options.namer = applicationNamer();
    options.services = workspaceServices();
    // Our windows that take presses: the open status menu and an alert.
    options.isOverOwnWindow = [](int rootX, int rootY) {
        for (const QWidget* own :
             {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
            if (own != nullptr && own->isVisible() && own->frameGeometry().contains(rootX, rootY)) {
                return true;
            }
        }
        return false;
    };
    options.onConnectionLost = [this,
                                onDisplayLost = std::move(onDisplayLost)](const std::string& loss) {
        onDisplayLost(loss);
        application_.terminateWithStatus(1);
    };
    return options;
}

std::string DesktopPlatform::accessibilitySettingsURL() {
    return qt::helpPageURL();
}

}  // namespace wl::desktop::app
