#include "platform/desktop/x11/X11EventMonitor.h"

#include <chrono>
#include <utility>

namespace wl::desktop::x11 {

// Shared with queued deliveries and subscriptions, which may outlive the monitor.
struct X11EventMonitor::State {
    X11Screens* screens;
    std::function<bool(int rootX, int rootY)> isOverOwnWindow;
    platform::HandlerList<platform::Point> handlers;
    X11EventMonitor* monitor;

    void deliver(std::int16_t rootX, std::int16_t rootY) {
        // A global monitor sees the presses that go to other applications, not those on our menus.
        if (isOverOwnWindow && isOverOwnWindow(rootX, rootY)) {
            return;
        }
        const platform::Point location =
            platform::flipVertically({double(rootX), double(rootY)}, screens->rootHeight());
        handlers.callAll(location);
    }
};

X11EventMonitor::X11EventMonitor(Connection& connection, DesktopRunLoop& loop, X11Screens& screens,
                                 std::function<bool(int rootX, int rootY)> isOverOwnWindow)
    : connection_(connection), loop_(loop), state_(std::make_shared<State>()) {
    state_->screens = &screens;
    state_->isOverOwnWindow = std::move(isOverOwnWindow);
    state_->monitor = this;
}

X11EventMonitor::~X11EventMonitor() {
    state_->monitor = nullptr;
    state_->handlers.clear();
    record_.reset();
    xinput_.reset();
}

platform::Subscription X11EventMonitor::addGlobalLeftMouseDownMonitor(
    std::function<void(platform::Point)> handler) {
    if (!record_ && !xinput_) {
        startSource();
    }
    if (!record_ && !xinput_) {
        return {};  // presses cannot be observed at all
    }
    auto removal =
        std::make_shared<platform::Subscription>(state_->handlers.add(std::move(handler)));
    return platform::Subscription([removal, weak = std::weak_ptr<State>(state_)] {
        removal->cancel();
        if (const auto state = weak.lock(); state && state->monitor != nullptr) {
            state->monitor->stopSourceIfUnused();
        }
    });
}

void X11EventMonitor::startSource() {
    if (!connection_.isConnected()) {
        return;
    }
    // The recording thread only hands each press to the main queue; everything else happens there.
    record_ = RecordPresses::start(
        [&loop = loop_, weak = std::weak_ptr<State>(state_)](const RecordPresses::Press& press) {
            loop.dispatchAsync([weak, press] {
                if (const auto state = weak.lock()) {
                    state->deliver(press.rootX, press.rootY);
                }
            });
        });
    if (record_) {
        return;
    }
    xinput_ = XInputPresses::start(
        connection_, [weak = std::weak_ptr<State>(state_)](std::int16_t x, std::int16_t y) {
            if (const auto state = weak.lock()) {
                state->deliver(x, y);
            }
        });
}

void X11EventMonitor::catchUpWithPresses() {
    // The server answers at once; the bound only keeps a wedged recording from freezing us.
    constexpr std::chrono::milliseconds kBound{500};
    if (record_) {
        record_->catchUp(kBound);
    }
}

void X11EventMonitor::stopSourceIfUnused() {
    // Possibly called from inside a delivery by the source itself: stop it in a later turn.
    loop_.dispatchAsync([weak = std::weak_ptr<State>(state_)] {
        const auto state = weak.lock();
        if (state && state->monitor != nullptr && state->handlers.empty()) {
            state->monitor->record_.reset();
            state->monitor->xinput_.reset();
        }
    });
}

}  // namespace wl::desktop::x11
