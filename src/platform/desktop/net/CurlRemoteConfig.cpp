/*
 * Runs fetches and activations one after another on a worker thread and serves reads from the
 * document last activated. Public calls put closures on work_; the worker takes them in order,
 * downloads through http_, checks the body and stores it in fetched_, and an activation later
 * copies that into active_, where lookups find it. The queue, the flags and both documents are
 * shared under mutex_, which is released during the download and while completions run.
 */
#include "platform/desktop/net/CurlRemoteConfig.h"

#include <exception>
#include <utility>

#include "core/Diagnostics.h"
#include "platform/Settings.h"
#include "platform/desktop/net/BoundedJson.h"

namespace wl::desktop::net {
namespace {

// Descriptions carry URLs from the settings file and from servers' redirects; they are written to
// a terminal, so no byte of them may act as a control sequence there.
platform::RemoteError describedError(std::string_view description) {
    return platform::RemoteError{core::printableName(description)};
}

HttpLimits limitsFrom(const CurlRemoteConfigOptions& options) {
    HttpLimits limits;
    limits.connectTimeout = options.connectTimeout;
    limits.totalTimeout = options.totalTimeout;
    limits.maxBodyBytes = kMaxRemoteConfigBytes;
    limits.maxRedirects = kMaxRemoteConfigRedirects;
    limits.caFile = options.caFile;
    return limits;
}

}  // namespace

CurlRemoteConfig::CurlRemoteConfig(std::string url, CurlRemoteConfigOptions options)
    : url_(std::move(url)),
      limits_(limitsFrom(options)),
      http_(std::move(options.helper)),
      worker_([this] { runWorker(); }) {}

// The order matters: stopping_ is set under the lock so that no new work gets in, the notification
// wakes an idle worker, and cancel() ends a download that would otherwise hold up join().
CurlRemoteConfig::~CurlRemoteConfig() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        work_.clear();
    }
    workAvailable_.notify_all();
    http_.cancel();
    worker_.join();
}

std::optional<std::string> CurlRemoteConfig::urlFromSettings(platform::Defaults& defaults) {
    using platform::Setting;
    std::optional<std::string> url =
        defaults.stringForKey(platform::keyOf(Setting::RemoteConfigURL));
    if (url && url->empty()) {
        return std::nullopt;
    }
    return url ? *url : std::string(platform::defaultTextOf(Setting::RemoteConfigURL));
}

void CurlRemoteConfig::configure() {}

// Negative values and NaN both fail the comparison and become 0.
void CurlRemoteConfig::setMinimumFetchInterval(double seconds) {
    std::lock_guard lock(mutex_);
    minimumFetchInterval_ = std::chrono::duration<double>(seconds > 0 ? seconds : 0);
}

void CurlRemoteConfig::fetch(FetchCompletion completion) {
    enqueue([this, completion = std::move(completion)] { performFetch(completion); });
}

void CurlRemoteConfig::activate(ActivateCompletion completion) {
    enqueue([this, completion = std::move(completion)] { performActivate(completion); });
}

std::string CurlRemoteConfig::stringValue(std::string_view key) {
    std::optional<nlohmann::json> value = currentValue(key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

nlohmann::json CurlRemoteConfig::jsonValue(std::string_view key) {
    std::optional<nlohmann::json> value = currentValue(key);
    if (!value) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (!value->is_string()) {
        return std::move(*value);
    }
    // A string holding {"a":1} comes back as an object and one holding plain abc is discarded; a
    // stored number 5 has already returned above.
    BoundedJson parsed =
        parseBoundedJson(value->get_ref<const std::string&>(), kMaxRemoteConfigDepth);
    return parsed.value ? std::move(*parsed.value)
                        : nlohmann::json(nlohmann::json::value_t::discarded);
}

// Returns a copy, because an activation on the worker may replace active_ as soon as the lock is
// released.
std::optional<nlohmann::json> CurlRemoteConfig::currentValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto found = active_.find(key);
    if (found == active_.end()) {
        return std::nullopt;
    }
    return *found;
}

void CurlRemoteConfig::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        work_.push_back(std::move(work));
    }
    workAvailable_.notify_one();
}

void CurlRemoteConfig::runWorker() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            workAvailable_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            // Tested before the queue is touched, so stopping wins over work that is still
            // waiting.
            if (stopping_) {
                return;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        // Runs without the lock, since the work locks mutex_ itself and one thread cannot lock a
        // std::mutex twice.
        work();
    }
}

// With an interval of 60, a fetch 20 seconds after the last success counts as recent and one at 60
// seconds does not; with 0 the comparison never holds.
bool CurlRemoteConfig::fetchedRecently() {
    std::lock_guard lock(mutex_);
    return lastSuccessfulFetch_ && fetched_ &&
           Clock::now() - *lastSuccessfulFetch_ < minimumFetchInterval_;
}

void CurlRemoteConfig::performFetch(const FetchCompletion& completion) {
    if (fetchedRecently()) {
        {
            std::lock_guard lock(mutex_);
            // Makes the next activation compare again, though it reports a change only if active_
            // differs from fetched_.
            fetchedSinceActivation_ = true;
        }
        completion(platform::RemoteFetchStatus::Success, std::nullopt);
        return;
    }
    std::string error;
    std::optional<nlohmann::json> document;
    try {
        HttpResponse response = http_.get(url_, limits_);
        if (response.body) {
            document = documentFromBody(*response.body, error);
        } else {
            error = std::move(response.error);
        }
    } catch (const std::exception& exception) {
        // Out of memory while holding a large body, most likely: a failed fetch, not a crash.
        error = std::string("Could not fetch ") + url_ + ": " + exception.what();
    }
    {
        std::lock_guard lock(mutex_);
        // True once destruction has begun: the result is dropped and the completion is not called.
        if (stopping_) {
            return;
        }
        // A failure leaves the earlier document and its time as they were, so it does not start a
        // new interval.
        if (document) {
            fetched_ = std::move(document);
            fetchedSinceActivation_ = true;
            lastSuccessfulFetch_ = Clock::now();
        }
    }
    // The lock is released by now, so a completion may itself call fetch() or activate(), which
    // lock mutex_.
    if (error.empty()) {
        completion(platform::RemoteFetchStatus::Success, std::nullopt);
    } else {
        completion(platform::RemoteFetchStatus::Failure, describedError(error));
    }
}

std::optional<nlohmann::json> CurlRemoteConfig::documentFromBody(const std::string& body,
                                                                 std::string& error) {
    BoundedJson parsed = parseBoundedJson(body, kMaxRemoteConfigDepth);
    if (!parsed.value) {
        error = "The response from " + url_ + " is " + parsed.error;
        return std::nullopt;
    }
    // Keeps active_ an object, which it is from the start, so currentValue() can look up keys in
    // it.
    if (!parsed.value->is_object()) {
        error = "The response from " + url_ + " is not a JSON object";
        return std::nullopt;
    }
    return std::move(parsed.value);
}

void CurlRemoteConfig::performActivate(const ActivateCompletion& completion) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (fetchedSinceActivation_ && fetched_) {
            // The comparison has to come before the assignment. fetched_ is copied, not moved,
            // because fetchedRecently() needs it to stay filled.
            changed = active_ != *fetched_;
            active_ = *fetched_;
            fetchedSinceActivation_ = false;
        }
    }
    completion(changed, std::nullopt);
}

}  // namespace wl::desktop::net
