#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "platform/Subscription.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/RecordInput.h"
#include "platform/desktop/x11/StreamEvent.h"
#include "platform/desktop/x11/XInputRawInput.h"

namespace wl::desktop::x11 {

// The user's input and the close requests of every program, in the one order the X server
// processed them: from RECORD (exact, with the window manager's requests), else from XInput 2 raw
// events (input only). Kept on the main thread; recording runs only while someone listens for
// presses.
class InputTimeline {
public:
    InputTimeline(Connection& connection, DesktopRunLoop& loop);
    ~InputTimeline();
    InputTimeline(const InputTimeline&) = delete;
    InputTimeline& operator=(const InputTimeline&) = delete;

    using PressHandler = std::function<void(std::int16_t rootX, std::int16_t rootY)>;
    // Calls `handler` on the main thread for every left-button press, in order, with its root
    // position, until the subscription is dropped. Inactive when the server offers neither RECORD
    // nor XInput 2.
    platform::Subscription addLeftPressHandler(PressHandler handler);

    // Whether the stream holds the programs' close requests (RECORD) or only input (XInput 2).
    bool seesCloseRequests() const { return record_ != nullptr; }

    // The history the judge sees: everything processed up to a moment, oldest first, and a time on
    // the history's clock that is at or after that moment.
    using Judge = std::function<void(std::span<const StreamEvent> history, std::uint32_t now)>;
    // Main thread, while handling the event that tells something just went: calls `judge` on the
    // main queue with everything the server processed before that event (and maybe a little
    // after), once all of it has been delivered, before any later input is. Never called when
    // nothing is recorded or the recording does not answer.
    void whenCaughtUp(Judge judge);

private:
    struct Shared;
    void startSource();
    void stopSourceIfUnused();

    Connection& connection_;
    DesktopRunLoop& loop_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<RecordInput> record_;
    std::unique_ptr<XInputRawInput> xinput_;
};

}  // namespace wl::desktop::x11
