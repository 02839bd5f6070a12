#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wl::platform {

enum class RemoteFetchStatus { NoFetchYet, Success, Failure, Throttled };

struct RemoteError {
    std::string localizedDescription;
};

// A remote configuration service client. Completions run on the client's own thread, never on
// the main thread's queue; callers hop to the main queue themselves.
class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    // One-time default set-up; later calls do nothing.
    virtual void configure() = 0;
    // Fetches closer together than this go to a cache instead of the service.
    virtual void setMinimumFetchInterval(double seconds) = 0;

    using FetchCompletion = std::function<void(RemoteFetchStatus, std::optional<RemoteError>)>;
    // Starts a fetch. The completion runs once, on the client's thread: Success, or Failure with an
    // error that says why.
    virtual void fetch(FetchCompletion completion) = 0;

    using ActivateCompletion = std::function<void(bool changed, std::optional<RemoteError>)>;
    // Makes the last fetched values current, all at once; the completion runs on the client's
    // thread. Nothing fetched: the current values stay and `changed` is false.
    virtual void activate(ActivateCompletion completion) = 0;

    // The current value of `key` as text; the empty text when the key has no value.
    virtual std::string stringValue(std::string_view key) = 0;
    // The current value of `key` parsed as JSON; a discarded value when it has none or it is not
    // valid JSON.
    virtual nlohmann::json jsonValue(std::string_view key) = 0;
};

}  // namespace wl::platform
