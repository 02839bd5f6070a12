#include "core/Menu.h"
#include "update/UpdateDecision.h"
#include "update/VersionComparison.h"

namespace wl::core {

namespace {

void reportFetchFailure(platform::Output& output,
                        const std::optional<platform::RemoteError>& error) {
    output.writeLine("Config not fetched");
    output.writeLine("Error: " + (error ? error->localizedDescription : "No error available."));
}

}  // namespace

void Menu::initRemoteConfig() {
    platform::RemoteConfig& remote = platform_.remoteConfig();
    remote.configure();
    // Every launch asks the service itself: a cached answer could hide a newly blocked version.
    remote.setMinimumFetchInterval(0);
    // The completions run on the client's thread. They hold only the platform, which outlives the
    // controller, and a pointer they never follow there: all controller work is queued.
    remote.fetch([&platform = platform_, menu = this](platform::RemoteFetchStatus status,
                                                      std::optional<platform::RemoteError> error) {
        if (status != platform::RemoteFetchStatus::Success) {
            reportFetchFailure(platform.output(), error);
            return;
        }
        platform.remoteConfig().activate(
            [&platform, menu](bool, std::optional<platform::RemoteError>) {
                decideOnRemoteConfig(platform, menu);
            });
    });
}

void Menu::decideOnRemoteConfig(platform::Platform& platform, Menu* menu) {
    platform::RemoteConfig& remote = platform.remoteConfig();
    const update::UpdateDecision decision =
        update::decideUpdate(remote.jsonValue("config"), remote.stringValue("latestVersion"),
                             platform.bundle().shortVersionString().value_or(""));
    switch (decision.verdict) {
        case update::UpdateVerdict::Required:
            platform.output().writeLine("Update required");
            platform.runLoop().dispatchAsync([menu, text = decision.informativeText] {
                menu->updateRequired = true;
                menu->setStatus(false, ReloadMenu::Yes);
                menu->updateStatusItemIcon();
                menu->showModal(std::string(update::kUpdateRequiredTitle), text, true);
            });
            break;
        case update::UpdateVerdict::Available:
            platform.runLoop().dispatchAsync([menu, text = decision.informativeText] {
                menu->updateAvailable = true;
                menu->setStatus(false, ReloadMenu::Yes);
                menu->showModal(std::string(update::kUpdateAvailableTitle), text, true);
            });
            break;
        case update::UpdateVerdict::None:
            break;
    }
}

bool Menu::compareVersions(std::string_view latest, std::string_view current) {
    return update::compareVersions(latest, current);
}

}  // namespace wl::core
