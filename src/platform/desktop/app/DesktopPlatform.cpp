#include "platform/desktop/app/DesktopPlatform.h"

#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <utility>

#include "platform/Settings.h"
#include "platform/desktop/net/CurlRemoteConfig.h"
#include "platform/desktop/net/SwitchedOffRemoteConfig.h"
#include "platform/desktop/qt/HelpPage.h"

namespace wl::desktop::app {

DesktopPlatform::DesktopPlatform(std::function<void(const std::string& loss)> onDisplayLost)
    : defaults_(xdg::JsonDefaults::defaultFilePath(), output_),
      fileListing_(installed_),
      workspaceServices_([this](std::string_view name) { return installed_.iconKeyOf(name); },
                         fileListing_.applicationsFolderPath()),
      loginItems_(xdg::AutostartLoginItems::defaultAutostartDir(),
                  xdg::AutostartLoginItems::currentExecutable()),
      remoteConfig_(makeRemoteConfig()),
      x11_(runLoop_, output_, ::getpid(), x11Options(std::move(onDisplayLost))) {}

DesktopPlatform::~DesktopPlatform() = default;

std::unique_ptr<platform::RemoteConfig> DesktopPlatform::makeRemoteConfig() {
    if (const auto url = net::CurlRemoteConfig::urlFromSettings(defaults_)) {
        return std::make_unique<net::CurlRemoteConfig>(*url);
    }
    return std::make_unique<net::SwitchedOffRemoteConfig>(output_);
}

x11::X11DesktopOptions DesktopPlatform::x11Options(
    std::function<void(const std::string&)> onDisplayLost) {
    x11::X11DesktopOptions options;
    options.closeButtonSide = x11::closeButtonSideFromSetting(
        defaults_.stringForKey(platform::keyOf(platform::Setting::CloseButtonSide)));
    options.namer = [this](std::string_view instance, std::string_view wmClass,
                           std::string_view executable) {
        return installed_.applicationName(instance, wmClass, executable);
    };
    options.services.iconForFile = [this](const std::string& path) {
        return workspaceServices_.iconForFile(path);
    };
    options.services.openURL = [this](const std::string& url) {
        return workspaceServices_.openURL(url);
    };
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
