#include "platform/desktop/x11/InputTimeline.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/HandlerList.h"

namespace wl::desktop::x11 {

namespace {

// Far more than the judgement looks back at (the last press and what followed it).
constexpr std::size_t kHistoryLength = 128;
// The server answers a marker at once; the bound only keeps a wedged recording from freezing us.
constexpr std::chrono::milliseconds kMarkerBound{500};

}  // namespace

// Shared with queued deliveries and subscriptions, which may outlive the timeline.
struct InputTimeline::Shared {
    std::deque<StreamEvent> history;
    platform::HandlerList<std::int16_t, std::int16_t> pressHandlers;
    std::map<std::uint64_t, Judge> judgesAtMarker;
    InputTimeline* timeline = nullptr;

    void append(const StreamEvent& event) {
        history.push_back(event);
        if (history.size() > kHistoryLength) {
            history.pop_front();
        }
        if (event.kind == StreamEvent::Kind::ButtonPress && event.button == 1) {
            pressHandlers.callAll(event.rootX, event.rootY);
        }
        if (event.kind == StreamEvent::Kind::Marker) {
            if (const auto judge = judgesAtMarker.extract(event.marker)) {
                const std::vector<StreamEvent> upToMarker(history.begin(), history.end());
                judge.mapped()(upToMarker, event.time);
            }
        }
    }
};

InputTimeline::InputTimeline(Connection& connection, DesktopRunLoop& loop)
    : connection_(connection), loop_(loop), shared_(std::make_shared<Shared>()) {
    shared_->timeline = this;
}

InputTimeline::~InputTimeline() {
    shared_->timeline = nullptr;
    shared_->pressHandlers.clear();
    shared_->judgesAtMarker.clear();
    record_.reset();
    xinput_.reset();
}

platform::Subscription InputTimeline::addLeftPressHandler(PressHandler handler) {
    if (!record_ && !xinput_) {
        startSource();
    }
    if (!record_ && !xinput_) {
        return {};  // input cannot be observed at all
    }
    auto removal =
        std::make_shared<platform::Subscription>(shared_->pressHandlers.add(std::move(handler)));
    return platform::Subscription([weak = std::weak_ptr<Shared>(shared_), removal] {
        removal->cancel();
        if (const auto shared = weak.lock()) {
            if (shared->timeline != nullptr) {
                shared->timeline->stopSourceIfUnused();
            }
        }
    });
}

void InputTimeline::startSource() {
    if (!connection_.isConnected()) {
        return;
    }
    // The recording thread only hands each event to the main queue; everything else happens
    // there, in the order recorded.
    record_ = RecordInput::start(
        [&loop = loop_, weak = std::weak_ptr<Shared>(shared_)](const StreamEvent& event) {
            loop.dispatchAsync([weak, event] {
                if (const auto shared = weak.lock()) {
                    shared->append(event);
                }
            });
        });
    if (record_) {
        return;
    }
    xinput_ = XInputRawInput::start(
        connection_, [weak = std::weak_ptr<Shared>(shared_)](const StreamEvent& event) {
            if (const auto shared = weak.lock()) {
                shared->append(event);
            }
        });
}

void InputTimeline::whenCaughtUp(Judge judge) {
    if (record_) {
        // Everything before the marker is queued ahead of it; the judge runs at the marker.
        if (const std::uint64_t marker = record_->mark(kMarkerBound); marker != 0) {
            shared_->judgesAtMarker.emplace(marker, std::move(judge));
        }
        return;
    }
    if (xinput_) {
        // Raw input arrives with the window events on the one connection: the history is
        // already complete up to the event being handled.
        std::vector<StreamEvent> history(shared_->history.begin(), shared_->history.end());
        loop_.dispatchAsync([judge = std::move(judge), history = std::move(history),
                             now = XInputRawInput::now()] { judge(history, now); });
    }
}

void InputTimeline::stopSourceIfUnused() {
    // Possibly called from inside a delivery by the source itself: stop it in a later turn.
    loop_.dispatchAsync([weak = std::weak_ptr<Shared>(shared_)] {
        const auto shared = weak.lock();
        if (shared && shared->timeline != nullptr && shared->pressHandlers.empty()) {
            shared->timeline->record_.reset();
            shared->timeline->xinput_.reset();
            shared->history.clear();
            shared->judgesAtMarker.clear();
        }
    });
}

}  // namespace wl::desktop::x11
