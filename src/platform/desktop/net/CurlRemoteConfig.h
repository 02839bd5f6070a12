#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Defaults.h"
#include "platform/RemoteConfig.h"
#include "platform/desktop/net/HttpGetProcess.h"

namespace wl::desktop::net {

inline constexpr std::size_t kMaxRemoteConfigBytes = 1 << 20;
inline constexpr int kMaxRemoteConfigRedirects = 3;
inline constexpr std::size_t kMaxRemoteConfigDepth = 64;

struct CurlRemoteConfigOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    // For the whole fetch, redirects included.
    std::chrono::milliseconds totalTimeout{30'000};
    // Trusted certificates in PEM; empty for the system's store (the product's case).
    std::string caFile;
    // The program that makes the request; empty for the one installed with Wickerlane.
    std::filesystem::path helper;
};

// The remote configuration: one JSON document {"latestVersion": "...", "config": {...}} fetched
// with an HTTPS GET on the client's own worker thread, made by libcurl in a helper process. A fetch
// either yields a whole, checked document or fails with a description; activate() makes the last
// fetched document current all at once, so a failed or refused fetch never changes what is read.
//
// Threads: fetch and activate work, and their completions, run on the worker in the order asked.
// Reads may come from any thread. The worker touches nothing but this object's state and the
// completions it was given. Destruction cancels a transfer in progress, drops work not yet done
// without running its completion, and joins the worker.
class CurlRemoteConfig final : public platform::RemoteConfig {
public:
    explicit CurlRemoteConfig(std::string url, CurlRemoteConfigOptions options = {});
    ~CurlRemoteConfig() override;
    CurlRemoteConfig(const CurlRemoteConfig&) = delete;
    CurlRemoteConfig& operator=(const CurlRemoteConfig&) = delete;

    // The URL the product fetches: the read-only setting "remoteConfigURL" when it is a non-empty
    // string; none when it is the empty string, which switches the update check off; else the
    // setting's default.
    static std::optional<std::string> urlFromSettings(platform::Defaults& defaults);

    void configure() override;
    // 0 (the default) sends every fetch to the server; a fetch sooner than this after the last
    // successful one completes with Success at once and keeps the values already fetched.
    void setMinimumFetchInterval(double seconds) override;
    void fetch(FetchCompletion completion) override;
    void activate(ActivateCompletion completion) override;

    // The current value when it is a JSON string; "" when the key is absent or holds any other
    // type (a number is not turned into text).
    std::string stringValue(std::string_view key) override;
    // The current value: a string is parsed as JSON (discarded when it is not valid JSON or nests
    // too deep); any other value is given as it is; discarded when the key is absent.
    nlohmann::json jsonValue(std::string_view key) override;

private:
    using Clock = std::chrono::steady_clock;

    void enqueue(std::function<void()> work);
    void runWorker();
    void performFetch(const FetchCompletion& completion);
    void performActivate(const ActivateCompletion& completion);
    bool fetchedRecently();
    // The checked document, or why the body was refused.
    std::optional<nlohmann::json> documentFromBody(const std::string& body, std::string& error);
    std::optional<nlohmann::json> currentValue(std::string_view key);

    const std::string url_;
    const HttpLimits limits_;
    HttpGetProcess http_;  // used by the worker only, except for cancel()

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::chrono::duration<double> minimumFetchInterval_{0};
    std::optional<Clock::time_point> lastSuccessfulFetch_;
    std::optional<nlohmann::json> fetched_;
    bool fetchedSinceActivation_ = false;
    nlohmann::json active_ = nlohmann::json::object();

    std::thread worker_;  // last: starts once everything above exists
};

}  // namespace wl::desktop::net
