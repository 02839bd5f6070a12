/*
 * Fetches the remote configuration and turns its verdict on the running version into changes to
 * flags, menu, icon and notice. Control passes from initRemoteConfig to the fetch completion, then
 * to the activation completion, which calls decideOnRemoteConfig. That method decides on the
 * client's thread and queues the resulting work on the run loop, where the shared flags are
 * written. A failed fetch ends the chain with two output lines and changes no state.
 */
#include "update/UpdateCheck.h"

#include "update/UpdateDecision.h"

namespace wl::update {

namespace {

void reportFetchFailure(platform::Output& output,
                        const std::optional<platform::RemoteError>& error) {
    output.writeLine("Config not fetched");
    output.writeLine("Error: " + (error ? error->localizedDescription : "No error available."));
}

}  // namespace

UpdateCheck::UpdateCheck(bool& updateRequired, bool& updateAvailable,
                         menu::EnableState& enableState, menu::StatusIcon& statusIcon,
                         Notice& notice, platform::RemoteConfig& remoteConfig,
                         platform::Bundle& bundle, platform::Output& output,
                         platform::RunLoop& runLoop)
    : updateRequired_(updateRequired),
      updateAvailable_(updateAvailable),
      enableState_(enableState),
      statusIcon_(statusIcon),
      notice_(notice),
      remoteConfig_(remoteConfig),
      bundle_(bundle),
      output_(output),
      runLoop_(runLoop) {}

// The client is configured and its interval set before the fetch starts, so the fetch runs under
// both settings.
void UpdateCheck::initRemoteConfig() {
    remoteConfig_.configure();
    // Every launch asks the service itself: a cached answer could hide a newly blocked version.
    remoteConfig_.setMinimumFetchInterval(0);
    // The completions run on the client's thread. They hold only platform parts, which outlive
    // the controller, and a pointer they never follow there: all controller work is queued.
    const ClientThreadParts parts{remoteConfig_, bundle_, output_, runLoop_};
    // The lambda copies `parts`, a struct of references, because the local one is gone by the time
    // the completion runs.
    remoteConfig_.fetch([parts, check = this](platform::RemoteFetchStatus status,
                                              std::optional<platform::RemoteError> error) {
        if (status != platform::RemoteFetchStatus::Success) {
            reportFetchFailure(parts.output, error);
            return;
        }
        // The activation's own result is ignored: the decision is made from whatever values the
        // client then holds, even if activating reported an error.
        parts.remoteConfig.activate([parts, check](bool, std::optional<platform::RemoteError>) {
            decideOnRemoteConfig(parts, check);
        });
    });
}

void UpdateCheck::decideOnRemoteConfig(ClientThreadParts parts, UpdateCheck* check) {
    // The decision owns its text, so the queued blocks below can copy it and need nothing more
    // from the configuration.
    const UpdateDecision decision = decideUpdate(parts.remoteConfig.jsonValue("config"),
                                                 parts.remoteConfig.stringValue("latestVersion"),
                                                 parts.bundle.shortVersionString().value_or(""));
    switch (decision.verdict) {
        case UpdateVerdict::Required:
            parts.output.writeLine("Update required");
            parts.runLoop.dispatchAsync([check, text = decision.informativeText] {
                // The flag is set before setStatus asks for a menu reload, so a rebuild that reads
                // it finds it true. showModal only queues the alert, so this block finishes
                // without waiting for the user.
                check->updateRequired_ = true;
                check->enableState_.setStatus(false, menu::MenuReload::Yes);
                check->statusIcon_.updateStatusItemIcon();
                check->notice_.showModal(std::string(kUpdateRequiredTitle), text, MenuUpdate::Yes);
            });
            break;
        case UpdateVerdict::Available:
            // Same order as for a required update, but no output line is written and the status
            // icon is not refreshed here.
            parts.runLoop.dispatchAsync([check, text = decision.informativeText] {
                check->updateAvailable_ = true;
                check->enableState_.setStatus(false, menu::MenuReload::Yes);
                check->notice_.showModal(std::string(kUpdateAvailableTitle), text, MenuUpdate::Yes);
            });
            break;
        case UpdateVerdict::None:
            break;
    }
}

}  // namespace wl::update
