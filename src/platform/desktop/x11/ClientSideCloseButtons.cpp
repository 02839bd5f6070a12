/*
 * Answers where the close button of a window without a frame title bar lies, by joining data that
 * arrives separately. Managing such a window creates an entry in `tracked_` with a bus watch; the
 * watch's callback fills in the button's location, while X events keep the surface size and shadow
 * up to date. A query only combines what the entry holds at that moment and never waits for the
 * bus. Entries are keyed by window id but checked by instance, because the X server can reuse ids.
 */
#include "platform/desktop/x11/ClientSideCloseButtons.h"

#include <cstring>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

constexpr const char* kGtkFrameExtents = "_GTK_FRAME_EXTENTS";

// A positive pid is required because the bus watch is addressed by process; without one there is
// nothing to look up.
bool drawsOwnTitleBar(const WindowFacts& facts) {
    return (facts.kind == WindowKind::Normal || facts.kind == WindowKind::Dialog) &&
           facts.owner.pid > 0 && !hasFrameTitleBar(facts);
}

xcb_atom_t internAtom(Connection& connection, const char* name) {
    if (!connection.isConnected()) {
        return XCB_NONE;
    }
    // The 0 means "create if absent", so the atom is valid even before any client has used it, and
    // later property events can be compared with it.
    const XcbPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection.raw(),
        xcb_intern_atom(connection.raw(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr)};
    connection.afterReplyWait();
    return reply ? reply->atom : XCB_NONE;
}

}  // namespace

// Unknown extents count the same as a top of 0: no frame title bar.
bool hasFrameTitleBar(const WindowFacts& facts) {
    return facts.extents && facts.extents->top > 0;
}

ClientSideCloseButtons::ClientSideCloseButtons(Connection& connection, ManagedWindows& windows,
                                               a11y::AccessibilityBus& bus)
    : connection_(connection),
      windows_(windows),
      bus_(bus),
      gtkFrameExtents_(internAtom(connection, kGtkFrameExtents)) {
    windows_.addObserver(*this);
    connection_.addEventSink(*this);
}

// Both registrations refer to this object, so they are undone here; the connection and the window
// list must outlive it.
ClientSideCloseButtons::~ClientSideCloseButtons() {
    connection_.removeEventSink(*this);
    windows_.removeObserver(*this);
}

std::optional<platform::Rect> ClientSideCloseButtons::closeButtonRect(const ManagedWindow& window) {
    auto it = tracked_.find(window.id);
    if (it == tracked_.end() || it->second.instance != window.instance) {
        // Managed with a frame title bar that it has lost since: look now, answer next time.
        if (drawsOwnTitleBar(window.facts)) {
            track({&window});
        }
        return std::nullopt;
    }
    Tracked& tracked = it->second;
    if (!tracked.location) {
        return std::nullopt;
    }
    const platform::Rect& client = window.facts.clientArea;
    const auto button = a11y::buttonInSurface(*tracked.location, client.size, tracked.clientShadow);
    if (!button) {
        // Read before the window took its present size: read again, ready for a later rebuild.
        tracked.watch->refresh();
        return std::nullopt;
    }
    // The button is relative to the client area, so a client at (100, 50) with a button at (760,
    // 10) gives (860, 60) in root coordinates.
    return platform::Rect{{client.origin.x + button->origin.x, client.origin.y + button->origin.y},
                          button->size};
}

void ClientSideCloseButtons::windowsManaged(const std::vector<const ManagedWindow*>& windows) {
    std::vector<const ManagedWindow*> own;
    for (const ManagedWindow* window : windows) {
        if (drawsOwnTitleBar(window->facts)) {
            own.push_back(window);
        }
    }
    track(own);
}

void ClientSideCloseButtons::track(const std::vector<const ManagedWindow*>& windows) {
    for (const ManagedWindow* window : windows) {
        Tracked& tracked = tracked_[window->id];
        // Overwriting the entry drops any watch left from an earlier instance. It is filled before
        // the new watch is requested, so the callback can find it by id whenever it runs.
        tracked = Tracked{window->instance, nullptr, std::nullopt, readClientShadow(window->id),
                          window->facts.clientArea.size};
        tracked.watch =
            bus_.watch({window->facts.owner.pid, tracked.surface},
                       [this, id = window->id, instance = window->instance](
                           std::optional<a11y::CloseButtonLocation> location) {
                           const auto found = tracked_.find(id);
                           if (found != tracked_.end() && found->second.instance == instance) {
                               found->second.location = location;
                           }
                       });
    }
}

void ClientSideCloseButtons::windowWithdrawn(const ManagedWindow& window) {
    const auto it = tracked_.find(window.id);
    // A withdrawal of an older instance must not remove the entry of a newer window with the same
    // id. Erasing also destroys the watch.
    if (it != tracked_.end() && it->second.instance == window.instance) {
        tracked_.erase(it);
    }
}

void ClientSideCloseButtons::handleEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client with SendEvent; masking it off handles those
    // like the server's own.
    switch (event.response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            const auto it = tracked_.find(configure.window);
            // The same change can also be reported through the parent window, with `event` naming
            // the parent; only the window's own copy counts.
            if (it == tracked_.end() || configure.event != configure.window) {
                return;
            }
            const platform::Size size{double(configure.width), double(configure.height)};
            // A plain move keeps the size, so the watch hears only of real resizes.
            if (size != it->second.surface) {
                it->second.surface = size;
                it->second.watch->surfaceResized(size);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (property.atom != gtkFrameExtents_ || gtkFrameExtents_ == XCB_NONE) {
                return;
            }
            const auto it = tracked_.find(property.window);
            if (it != tracked_.end()) {
                // The event carries no value, so a change means reading the property again; after
                // a deletion there is nothing left to read.
                it->second.clientShadow = property.state == XCB_PROPERTY_DELETE
                                              ? std::nullopt
                                              : readClientShadow(property.window);
            }
            break;
        }
        default:
            break;
    }
}

std::optional<a11y::Insets> ClientSideCloseButtons::readClientShadow(xcb_window_t window) {
    if (gtkFrameExtents_ == XCB_NONE) {
        return std::nullopt;
    }
    const auto v = readFourCardinals(connection_, window, gtkFrameExtents_);
    if (!v) {
        return std::nullopt;
    }
    return a11y::Insets{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

}  // namespace wl::desktop::x11
