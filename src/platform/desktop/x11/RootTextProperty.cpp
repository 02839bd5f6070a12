/*
 * Caches one text property of the root window so that repeated reads need no round trip. A read
 * resolves the name to an atom, fetches the text and keeps it; a PropertyNotify for that atom,
 * arriving through the connection's event sinks, drops the text so that the next read fetches it
 * again.
 */
#include "platform/desktop/x11/RootTextProperty.h"

#include <utility>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

RootTextProperty::RootTextProperty(Connection& connection, std::string name)
    : connection_(connection), name_(std::move(name)) {
    connection_.addEventSink(*this);
}

RootTextProperty::~RootTextProperty() {
    connection_.removeEventSink(*this);
}

xcb_atom_t RootTextProperty::atom() {
    if (!atom_) {
        xcb_connection_t* c = connection_.raw();
        // Only looked up, never created: a property nobody set has no atom yet.
        XcbPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name_.size()), name_.data()),
            nullptr)};
        connection_.afterReplyWait();
        if (!reply) {
            return XCB_NONE;  // asked again next time
        }
        atom_ = reply->atom;
    }
    return *atom_;
}

std::string RootTextProperty::value() {
    if (!connection_.isConnected()) {
        return {};
    }
    if (value_) {
        return *value_;
    }
    const xcb_atom_t property = atom();
    if (property == XCB_NONE) {
        // Not interned yet: whoever sets it later creates the atom, which the next read learns.
        atom_.reset();
        return {};
    }
    xcb_connection_t* c = connection_.raw();
    // The length counts 4-byte units, so at most 4096 bytes of text arrive.
    XcbPtr<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection_.root(), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr)};
    connection_.afterReplyWait();
    // A failed reply leaves the cache empty and the next call asks again. An unset property does
    // get a reply, with format 0, and is cached as "" until a change is reported.
    if (!reply) {
        return {};
    }
    value_ =
        reply->format != 8
            ? std::string()
            : std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    return *value_;
}

void RootTextProperty::handleEvent(const xcb_generic_event_t& event) {
    // The top bit only marks events sent with SendEvent, so it is masked off.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    // While no atom is known nothing is cached, so there is nothing to drop.
    if (notify.window == connection_.root() && atom_ && notify.atom == *atom_) {
        value_.reset();
    }
}

}  // namespace wl::desktop::x11
