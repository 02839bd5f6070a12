#pragma once

#include "menu/EnableState.h"
#include "menu/StatusIcon.h"
#include "platform/Bundle.h"
#include "platform/Output.h"
#include "platform/RemoteConfig.h"
#include "platform/RunLoop.h"
#include "update/Notice.h"

namespace wl::update {

// The remote configuration, fetched once at start: a blocked version switches the behaviour off
// for the run, a newer one is announced; either way the menu gains a download item and a notice
// is shown.
class UpdateCheck {
public:
    // `updateRequired` and `updateAvailable` are written here alone, only on the main thread and
    // only ever to true.
    UpdateCheck(bool& updateRequired, bool& updateAvailable, menu::EnableState& enableState,
                menu::StatusIcon& statusIcon, Notice& notice, platform::RemoteConfig& remoteConfig,
                platform::Bundle& bundle, platform::Output& output, platform::RunLoop& runLoop);
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Configures the client and starts the fetch; the outcome arrives on the client's thread.
    void initRemoteConfig();

private:
    // What a completion may touch on the client's thread: platform parts, which outlive the
    // controller.
    struct ClientThreadParts {
        platform::RemoteConfig& remoteConfig;
        platform::Bundle& bundle;
        platform::Output& output;
        platform::RunLoop& runLoop;
    };
    // Runs on the client's thread: reads only `parts` and queues all work on `check`, which it
    // never follows there.
    static void decideOnRemoteConfig(ClientThreadParts parts, UpdateCheck* check);

    bool& updateRequired_;
    bool& updateAvailable_;
    menu::EnableState& enableState_;
    menu::StatusIcon& statusIcon_;
    Notice& notice_;
    platform::RemoteConfig& remoteConfig_;
    platform::Bundle& bundle_;
    platform::Output& output_;
    platform::RunLoop& runLoop_;
};

}  // namespace wl::update
