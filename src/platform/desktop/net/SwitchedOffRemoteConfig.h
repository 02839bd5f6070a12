#pragma once

#include "platform/Output.h"
#include "platform/RemoteConfig.h"

namespace wl::desktop::net {

// The update check when the user switched it off ("remoteConfigURL": ""): a fetch sends nothing
// and writes one line saying so. Its completion never runs, since nothing was fetched and nothing
// failed; the values stay empty.
class SwitchedOffRemoteConfig final : public platform::RemoteConfig {
public:
    explicit SwitchedOffRemoteConfig(platform::Output& output) : output_(output) {}

    void configure() override {}
    void setMinimumFetchInterval(double) override {}
    // Writes "Update check switched off (\"remoteConfigURL\" is empty): nothing fetched".
    void fetch(FetchCompletion completion) override;
    // Completes at once on the calling thread with nothing changed.
    void activate(ActivateCompletion completion) override;
    std::string stringValue(std::string_view) override { return {}; }
    nlohmann::json jsonValue(std::string_view) override {
        return nlohmann::json::value_t::discarded;
    }

private:
    platform::Output& output_;
};

}  // namespace wl::desktop::net
