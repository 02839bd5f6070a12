#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/StreamEvent.h"

namespace wl::desktop::x11 {

// The fallback when RECORD is missing: XInput2 raw key presses and button presses and releases on
// the main connection, where they arrive in order with the window events. A left press is located
// by asking where the pointer is, which after a busy moment can differ from where it was pressed
// (RECORD has no such error). Times are this process's monotonic clock in milliseconds, taken as
// each event is dispatched; `now()` reads the same clock.
class XInputRawInput final : public EventSink {
public:
    using StreamSink = std::function<void(const StreamEvent&)>;
    // Null when the server has no XInput 2.
    static std::unique_ptr<XInputRawInput> start(Connection& connection, StreamSink onEvent);
    ~XInputRawInput() override;
    XInputRawInput(const XInputRawInput&) = delete;
    XInputRawInput& operator=(const XInputRawInput&) = delete;

    static std::uint32_t now();

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    enum class Selection { RawInput, Nothing };
    XInputRawInput(Connection& connection, StreamSink onEvent);
    void select(Selection selection);

    Connection& connection_;
    StreamSink onEvent_;
};

}  // namespace wl::desktop::x11
