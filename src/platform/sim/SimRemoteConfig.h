/*
 * Declares the scripted service: the platform interface that the program calls, and control
 * methods that set its answers and read its counters. Control settings affect fetches started
 * afterwards.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/RemoteConfig.h"
#include "platform/sim/SimRunLoop.h"

namespace wl::sim::detail {

// A scripted remote configuration service. What a fetch answers is decided when it starts, so the
// outcome does not depend on when its worker thread runs.
class SimRemoteConfig : public platform::RemoteConfig {
public:
    // The run loop is held by reference and must outlive this object.
    explicit SimRemoteConfig(SimRunLoop& runLoop) : runLoop_(runLoop) {}
    ~SimRemoteConfig() override;

    void configure() override;
    void setMinimumFetchInterval(double seconds) override;
    void fetch(FetchCompletion completion) override;
    void activate(ActivateCompletion completion) override;
    std::string stringValue(std::string_view key) override;
    nlohmann::json jsonValue(std::string_view key) override;

    // --- control
    void setFailure(std::optional<std::string> errorDescription);
    void setSuccess();
    void setValue(const std::string& key, std::optional<std::string> rawValue);
    void setCompletionThread(CompletionThread thread);
    void setDelay(double seconds);
    void waitForCompletions();
    int fetchCount() const;
    int configureCount() const;
    std::optional<double> minimumFetchInterval() const;

private:
    using Values = std::map<std::string, std::string, std::less<>>;
    // Both helpers expect the caller to hold mutex_: complete applies the delay, deliver picks the
    // thread.
    void complete(std::function<void()> completion, double delay);
    void deliver(std::function<void()> completion, CompletionThread thread);

    SimRunLoop& runLoop_;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    bool fails_ = false;
    // Used only while fails_ is true; setSuccess clears it.
    std::optional<std::string> failureDescription_;
    CompletionThread thread_ = CompletionThread::Worker;
    double delay_ = 0;
    int fetchCount_ = 0;
    int configureCount_ = 0;
    std::optional<double> minimumFetchInterval_;
    // What the next successful fetch will copy.
    Values served_;
    // Empty until a fetch has succeeded, which differs from having fetched a set without values.
    std::optional<Values> fetched_;
    // What stringValue and jsonValue read; replaced as a whole by activate.
    Values current_;
    // Threads not yet taken by waitForCompletions, finished ones included.
    std::vector<std::thread> workers_;
};

}  // namespace wl::sim::detail
