/*
 * Does no network work: fetch writes one line, and only activate calls back, when it is given a
 * completion.
 */
#include "platform/desktop/net/SwitchedOffRemoteConfig.h"

namespace wl::desktop::net {

void SwitchedOffRemoteConfig::fetch(FetchCompletion) {
    output_.writeLine("Update check switched off (\"remoteConfigURL\" is empty): nothing fetched");
}

void SwitchedOffRemoteConfig::activate(ActivateCompletion completion) {
    if (completion) {
        completion(false, std::nullopt);
    }
}

}  // namespace wl::desktop::net
