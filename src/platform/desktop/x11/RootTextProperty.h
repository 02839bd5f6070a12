#pragma once

#include <optional>
#include <string>

#include "platform/desktop/x11/Connection.h"

namespace wl::desktop::x11 {

// A text property of the root window (such as the configuration file a window manager announces),
// read when first wanted and again only after the X server reported a change of it: a rebuild asks
// for it at every close button and must not wait for the server each time. Main thread only.
class RootTextProperty final : public EventSink {
public:
    RootTextProperty(Connection& connection, std::string name);
    ~RootTextProperty() override;
    RootTextProperty(const RootTextProperty&) = delete;
    RootTextProperty& operator=(const RootTextProperty&) = delete;

    // The property's text; "" when it is not set, is not text or there is no connection.
    std::string value();

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    xcb_atom_t atom();

    Connection& connection_;
    const std::string name_;
    std::optional<xcb_atom_t> atom_;  // an atom keeps its number for the server's lifetime
    std::optional<std::string> value_;
};

}  // namespace wl::desktop::x11
