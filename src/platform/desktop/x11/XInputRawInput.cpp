/*
 * Turns XInput2 raw events into a stream of key presses, button presses and button releases for
 * one callback. Events come in through the shared connection's sink list, are filtered by
 * extension and type, stamped with a local time and passed on synchronously. Only a left press
 * costs a round trip to the server, since only it needs a position.
 */
#include "platform/desktop/x11/XInputRawInput.h"

#include <xcb/xinput.h>

#include <chrono>
#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

std::unique_ptr<XInputRawInput> XInputRawInput::start(Connection& connection, StreamSink onEvent) {
    if (!connection.isConnected() || !connection.extensions().xinput2) {
        return nullptr;
    }
    auto input =
        std::unique_ptr<XInputRawInput>(new XInputRawInput(connection, std::move(onEvent)));
    input->select(Selection::RawInput);
    return input;
}

XInputRawInput::XInputRawInput(Connection& connection, StreamSink onEvent)
    : connection_(connection), onEvent_(std::move(onEvent)) {
    connection_.addEventSink(*this);
}

XInputRawInput::~XInputRawInput() {
    select(Selection::Nothing);
    connection_.removeEventSink(*this);
}

// The count is cut to 32 bits and wraps after about 49.7 days, so compare two times by unsigned
// subtraction: 5 - 4294967290 gives 11.
std::uint32_t XInputRawInput::now() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void XInputRawInput::select(Selection selection) {
    if (!connection_.isConnected()) {
        return;
    }
    // Raw events go to the root window only, whoever has the pointer or keyboard grabbed.
    const std::uint32_t raw = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // The mask word must directly follow the header, whose second field counts the 32-bit mask
    // words: one.
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, selection == Selection::RawInput ? raw : 0u};
    xcb_input_xi_select_events(connection_.raw(), connection_.root(), 1, &mask.header);
    connection_.flush();
}

void XInputRawInput::handleEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) {
        return;
    }
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != connection_.extensions().xinputOpcode) {
        return;
    }
    StreamEvent input;
    switch (generic.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            input.kind = StreamEvent::Kind::KeyPress;
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
            input.kind = StreamEvent::Kind::ButtonPress;
            break;
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            input.kind = StreamEvent::Kind::ButtonRelease;
            break;
        default:
            return;
    }
    // Raw key and button events share this layout. For a key press the detail is the keycode, and
    // it lands in the button field too.
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    input.time = now();
    input.button = static_cast<std::uint8_t>(raw.detail);
    // The kind is tested as well because keycodes and releases also fill the button field.
    if (input.kind == StreamEvent::Kind::ButtonPress && input.button == 1) {
        XcbPtr<xcb_query_pointer_reply_t> pointer{xcb_query_pointer_reply(
            connection_.raw(), xcb_query_pointer(connection_.raw(), connection_.root()), nullptr)};
        connection_.afterReplyWait();
        // A left press that cannot be located is not reported, though its release still will be.
        if (!pointer) {
            return;
        }
        input.rootX = pointer->root_x;
        input.rootY = pointer->root_y;
    }
    onEvent_(input);
}

}  // namespace wl::desktop::x11
