/*
 * Reports left-button presses anywhere on the screen, with root coordinates, to one callback. The
 * object registers as an event sink on the shared connection, asks the server for raw button
 * presses, and for each one makes a round trip for the pointer position before calling the sink.
 * Destruction undoes both steps, so the connection must outlive the object.
 */
#include "platform/desktop/x11/XInputPresses.h"

#include <xcb/xinput.h>

#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

std::unique_ptr<XInputPresses> XInputPresses::start(Connection& connection, PressSink onPress) {
    if (!connection.isConnected() || !connection.extensions().xinput2) {
        return nullptr;
    }
    auto presses =
        std::unique_ptr<XInputPresses>(new XInputPresses(connection, std::move(onPress)));
    // The constructor has already added the sink, so no press can arrive before there is something
    // to handle it.
    presses->select(true);
    return presses;
}

XInputPresses::XInputPresses(Connection& connection, PressSink onPress)
    : connection_(connection), onPress_(std::move(onPress)) {
    connection_.addEventSink(*this);
}

XInputPresses::~XInputPresses() {
    select(false);
    connection_.removeEventSink(*this);
}

void XInputPresses::select(bool presses) {
    if (!connection_.isConnected()) {
        return;
    }
    // Raw events go to the root window only, whoever has the pointer grabbed.
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           presses ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    // This replaces the connection's earlier selection for the master devices on the root window,
    // so a zero mask ends delivery.
    xcb_input_xi_select_events(connection_.raw(), connection_.root(), 1, &mask.header);
    connection_.flush();
}

void XInputPresses::handleEvent(const xcb_generic_event_t& event) {
    // The top bit only marks events sent by another client.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) {
        return;
    }
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != connection_.extensions().xinputOpcode ||
        generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS) {
        return;
    }
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    if (raw.detail != 1) {
        return;
    }
    // Raw events carry no pointer position, hence the blocking query; without a reply the press is
    // dropped.
    XcbPtr<xcb_query_pointer_reply_t> pointer{xcb_query_pointer_reply(
        connection_.raw(), xcb_query_pointer(connection_.raw(), connection_.root()), nullptr)};
    connection_.afterReplyWait();
    if (pointer) {
        onPress_(pointer->root_x, pointer->root_y);
    }
}

}  // namespace wl::desktop::x11
