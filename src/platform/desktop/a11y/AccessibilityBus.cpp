/*
 * Joins two threads: the caller's, where watches and their callbacks live, and the bus thread,
 * where an AtspiClient talks to the accessibility bus. Requests go one way as work posted to the
 * BusThread, tagged with the watch's id; results come back as work on the caller's queue and are
 * looked up by that id. No lock is taken here, because what crosses between the threads is ids and
 * copied values.
 */
#include "platform/desktop/a11y/AccessibilityBus.h"

#include <unordered_map>
#include <utility>

#include "platform/desktop/a11y/AtspiClient.h"
#include "platform/desktop/a11y/BusThread.h"

namespace wl::desktop::a11y {

// What lives on the caller's thread: the callbacks of the live watches. The bus thread's
// results reach it through the caller's queue, holding it weakly.
struct AccessibilityBus::CallerSide {
    ToCallerThread toCallerThread;
    // Emptied when it is first told, which is what limits it to one report.
    Unavailable unavailable;
    std::unordered_map<std::uint64_t, Changed> watches;
    // Counts up and is not reused, so a late result for an ended watch cannot reach a newer one.
    std::uint64_t nextId = 1;
};

class AccessibilityBus::Watch final : public CloseButtonWatch {
public:
    Watch(std::uint64_t id, std::weak_ptr<CallerSide> callerSide, BusThread& thread)
        : id_(id), callerSide_(std::move(callerSide)), thread_(thread) {}
    ~Watch() override {
        // Erasing the callback silences the watch at once: a location already queued for this id
        // finds no entry. The client hears of it later, through the post below.
        if (const auto side = callerSide_.lock()) {
            side->watches.erase(id_);
        }
        thread_.post([id = id_](AtspiClient& client) { client.unwatch(id); });
    }
    void surfaceResized(platform::Size surface) override {
        thread_.post([id = id_, surface](AtspiClient& client) { client.resize(id, surface); });
    }
    void refresh() override {
        thread_.post([id = id_](AtspiClient& client) { client.refresh(id); });
    }

private:
    std::uint64_t id_;
    std::weak_ptr<CallerSide> callerSide_;
    BusThread& thread_;
};

AccessibilityBus::AccessibilityBus(ToCallerThread toCallerThread, Unavailable unavailable,
                                   std::chrono::milliseconds callTimeout)
    : callerSide_(std::make_shared<CallerSide>(
          CallerSide{std::move(toCallerThread), std::move(unavailable), {}, 1})) {
    const std::weak_ptr<CallerSide> side = callerSide_;
    // The caller's queue is the only way back; it is captured by value, since the bus thread may
    // still finish a call while this object is being destroyed.
    const ToCallerThread post = callerSide_->toCallerThread;
    thread_ = std::make_unique<BusThread>([side, post, callTimeout] {
        return std::make_unique<AtspiClient>(
            callTimeout,
            [side, post](std::uint64_t id, std::optional<CloseButtonLocation> location) {
                post([side, id, location] {
                    // Null once the AccessibilityBus is gone, so work still waiting in the
                    // caller's queue then does nothing.
                    const auto live = side.lock();
                    if (!live) {
                        return;
                    }
                    const auto it = live->watches.find(id);
                    if (it != live->watches.end()) {
                        // A copy: the callback may end its own watch.
                        const Changed changed = it->second;
                        changed(location);
                    }
                });
            },
            [side, post](const std::string& reason) {
                post([side, reason] {
                    if (const auto live = side.lock(); live && live->unavailable) {
                        // The handler is taken out before it runs, so a second report finds it
                        // empty.
                        std::exchange(live->unavailable, {})(reason);
                    }
                });
            });
    });
}

AccessibilityBus::~AccessibilityBus() {
    // The thread goes first, while callerSide_ still exists; releasing callerSide_ afterwards
    // makes results left in the queue find nothing.
    thread_.reset();
    callerSide_.reset();
}

std::unique_ptr<CloseButtonWatch> AccessibilityBus::watch(const WindowQuery& query,
                                                          Changed changed) {
    const std::uint64_t id = callerSide_->nextId++;
    // In place before the bus thread hears of the id, so no result can come without its callback.
    callerSide_->watches.emplace(id, std::move(changed));
    thread_->post([id, query](AtspiClient& client) { client.watch(id, query); });
    return std::make_unique<Watch>(id, callerSide_, *thread_);
}

std::string unavailableLine(const std::string& reason) {
    return "Wickerlane needs the accessibility bus (AT-SPI) to watch the close buttons of windows "
           "that draw their own title bar: " +
           reason;
}

}  // namespace wl::desktop::a11y
