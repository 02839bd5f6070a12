#pragma once

#include <functional>

#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// The fallback when RECORD is missing: XInput2 raw presses of the left button on the main
// connection, located by asking where the pointer is. That answer is where the pointer is now,
// which after a busy moment can differ from where it was pressed; RECORD has no such error.
class XInputPresses final : public EventSink {
public:
    using PressSink = std::function<void(std::int16_t rootX, std::int16_t rootY)>;
    // Null when the server has no XInput 2.
    static std::unique_ptr<XInputPresses> start(Connection& connection, PressSink onPress);
    ~XInputPresses() override;
    XInputPresses(const XInputPresses&) = delete;
    XInputPresses& operator=(const XInputPresses&) = delete;

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    XInputPresses(Connection& connection, PressSink onPress);
    void select(bool presses);

    Connection& connection_;
    PressSink onPress_;
};

}  // namespace wl::desktop::x11
