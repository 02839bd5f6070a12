/*
 * Plays the user and the observer on an X display. Input is faked through the XTEST extension,
 * window changes are asked of the window manager by client messages to the root window, and
 * results are read back from properties and geometry. A typical wait selects the events that
 * announce a change, then hands waitUntil a condition that asks the server for the present state,
 * so a change made before the wait began counts too. All of it shares one connection, whose event
 * mask on a window is replaced, not extended, by each new selection.
 */
#include "support/XDriver.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace wl::test {

XDriver::XDriver(const std::string& display)
    : x_(display), connection_(x_.raw()), root_(x_.root()) {}

xcb_atom_t XDriver::atom(const std::string& name) {
    return x_.atom(name);
}

void XDriver::watchRoot() {
    // The client list and the active window are root properties, so their changes arrive as these
    // events. Calling this again just sets the same mask.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    sync();
}

void XDriver::sync() {
    x_.sync();
}

bool XDriver::waitUntil(const std::function<bool()>& condition, const Deadline& deadline) {
    return x_.waitUntil(condition, deadline);
}

std::optional<std::vector<std::uint32_t>> XDriver::cardinals(xcb_window_t window,
                                                             xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint32_t>> values;
    // An unset property comes back with format 0 and gives none, as a failed request does. A
    // property that is set but empty gives an empty vector, and callers tell the two apart.
    if (reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make three values. The request asks for at most 4096
        // values.
        values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool XDriver::waitForWindowManager(const Deadline& deadline) {
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t list = atom("_NET_CLIENT_LIST");
    return waitUntil(
        [&] {
            const auto wm = cardinals(root_, check);
            const auto clients = cardinals(root_, list);
            // The client list may be empty on a fresh desktop; it only has to exist.
            return wm && !wm->empty() && clients.has_value();
        },
        deadline);
}

std::vector<xcb_window_t> XDriver::clientList() {
    return cardinals(root_, atom("_NET_CLIENT_LIST")).value_or(std::vector<std::uint32_t>{});
}

bool XDriver::waitForManaged(xcb_window_t client, const Deadline& deadline) {
    watchRoot();
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t wmState = atom("WM_STATE");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Mapping, reparenting and property changes on the client can each complete the condition
    // below, so both kinds of event are selected.
    xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, &mask);
    return waitUntil(
        [&] {
            const auto state = cardinals(client, wmState);
            // 1 is NormalState; a withdrawn or iconified window keeps the wait going.
            if (!state || state->empty() || state->front() != 1) {
                return false;
            }
            const auto frame = cardinals(client, extents);
            const auto topLevel = topLevelOf(client);
            // Viewable: the frame around it is mapped too, and takes presses.
            auto* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, client), nullptr);
            const bool viewable =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            // Either sign of a frame will do: published extents, or a parent window put between
            // the client and the root.
            return viewable && ((frame && frame->size() == 4) || (topLevel && *topLevel != client));
        },
        deadline);
}

std::optional<xcb_window_t> XDriver::topLevelOf(xcb_window_t client) {
    xcb_window_t window = client;
    // Climbs from parent to parent until the next one is the root. A client without a frame window
    // is returned itself, which callers take as "not reparented". The bound ends the climb on
    // unexpectedly deep trees.
    for (int depth = 0; depth < 16; ++depth) {
        auto* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root_) {
            return window;
        }
        window = parent;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> XDriver::waitForNewClient(const std::vector<xcb_window_t>& known,
                                                      const Deadline& deadline) {
    watchRoot();
    // Stays empty when the deadline passes, so the result of the wait needs no check of its own.
    std::optional<xcb_window_t> added;
    waitUntil(
        [&] {
            for (const xcb_window_t w : clientList()) {
                if (std::find(known.begin(), known.end(), w) == known.end()) {
                    added = w;
                    return true;
                }
            }
            return false;
        },
        deadline);
    return added;
}

bool XDriver::waitForUnmanaged(xcb_window_t client, const Deadline& deadline) {
    watchRoot();
    return waitUntil(
        [&] {
            const auto clients = clientList();
            // Absence from the list is the test, so a window that was never listed counts as
            // unmanaged at once.
            return std::find(clients.begin(), clients.end(), client) == clients.end();
        },
        deadline);
}

bool XDriver::waitForIcccmState(xcb_window_t client, std::uint32_t state,
                                const Deadline& deadline) {
    const xcb_atom_t wmState = atom("WM_STATE");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This replaces the mask set by waitForManaged, so structure events for this client stop until
    // a later wait selects them again.
    xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, &mask);
    return waitUntil(
        [&] {
            const auto values = cardinals(client, wmState);
            return values && !values->empty() && values->front() == state;
        },
        deadline);
}

bool XDriver::waitForActive(xcb_window_t client, const Deadline& deadline) {
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    watchRoot();
    return waitUntil(
        [&] {
            const auto values = cardinals(root_, active);
            return values && !values->empty() && values->front() == client;
        },
        deadline);
}

std::optional<ScreenRect> XDriver::frameOf(xcb_window_t client) {
    const auto extents = cardinals(client, atom("_NET_FRAME_EXTENTS"));
    auto* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, client), nullptr);
    auto* position = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, client, root_, 0, 0), nullptr);
    std::optional<ScreenRect> frame;
    if (extents && extents->size() == 4 && geometry && position) {
        const auto& e = *extents;
        // The extents are left, right, top, bottom. A 300x200 client at 105,75 with extents 5, 5,
        // 25, 5 has its frame at 100,50 with size 310x230.
        frame = ScreenRect{position->dst_x - int(e[0]), position->dst_y - int(e[2]),
                           geometry->width + int(e[0] + e[1]), geometry->height + int(e[2] + e[3])};
    } else if (const auto topLevel = topLevelOf(client); topLevel && *topLevel != client) {
        auto* outer =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *topLevel), nullptr);
        if (outer != nullptr) {
            frame = ScreenRect{outer->x, outer->y, outer->width + 2 * outer->border_width,
                               outer->height + 2 * outer->border_width};
        }
        std::free(outer);
    }
    // Either reply may be null here, which free accepts.
    std::free(geometry);
    std::free(position);
    return frame;
}

bool XDriver::waitForFrameAt(xcb_window_t client, int x, int y, const Deadline& deadline) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, &mask);
    return waitUntil(
        [&] {
            const auto frame = frameOf(client);
            // The outer corner of the frame is compared, not the client's own origin, which lies
            // further in by the left and top extents.
            return frame && frame->x == x && frame->y == y;
        },
        deadline);
}

std::optional<std::pair<int, int>> XDriver::fromFrameTopRight(xcb_window_t client, int dx, int dy) {
    const auto frame = frameOf(client);
    if (!frame) {
        return std::nullopt;
    }
    return std::make_pair(frame->right() + dx, frame->y + dy);
}

std::optional<std::pair<int, int>> XDriver::openboxCloseButtonCenter(xcb_window_t client) {
    // The same offset as the Openbox entry in DesktopHarness::closeButtonCenter; the two have to
    // change together.
    return fromFrameTopRight(client, -11, 10);
}

void XDriver::moveTo(int x, int y) {
    // Detail 0 makes the coordinates absolute. They travel as 16-bit values, so they have to stay
    // within -32768 to 32767.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    sync();
}

void XDriver::pressLeft(int x, int y) {
    // A faked button event happens wherever the pointer is, so the pointer has to be moved first.
    moveTo(x, y);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XDriver::releaseLeft(int x, int y) {
    // Moving before the release allows a drag: press at one place, let go at another.
    moveTo(x, y);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XDriver::clickLeft(int x, int y) {
    pressLeft(x, y);
    // Released without another motion, so press and release fall on the same point.
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

xcb_keycode_t XDriver::keycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Both ends of the keycode range are included, hence the 1.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
    xcb_keycode_t found = 0;
    if (reply != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count * reply->keysyms_per_keycode && found == 0; ++i) {
            if (syms[i] == keysym) {
                // The table holds a fixed number of keysyms for each keycode, one row after
                // another. With a lowest keycode of 8 and four keysyms per key, index 10 belongs
                // to keycode 8 + 10 / 4 = 10. A result of 0 means not found, as real keycodes
                // start at 8.
                found =
                    static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
        }
    }
    std::free(reply);
    return found;
}

void XDriver::pressKey(const std::string& combination) {
    static const std::pair<const char*, std::uint32_t> kKeysyms[] = {
        {"Alt", 0xffe9},    {"Control", 0xffe3}, {"Shift", 0xffe1}, {"F4", 0xffc1},
        {"Escape", 0xff1b}, {"Return", 0xff0d},  {"w", 0x0077},     {"q", 0x0071}};
    std::vector<xcb_keycode_t> keys;
    std::size_t start = 0;
    // "Alt+F4" gives "Alt" from 0 to 3, then "F4" from 4 to 6, and start becomes 7, which ends the
    // loop. A trailing plus leaves an empty name, which is refused below.
    while (start <= combination.size()) {
        const std::size_t end = std::min(combination.find('+', start), combination.size());
        const std::string name = combination.substr(start, end - start);
        const auto it = std::find_if(std::begin(kKeysyms), std::end(kKeysyms),
                                     [&](const auto& k) { return name == k.first; });
        // All names are resolved before any key goes down, so an unknown one throws without
        // leaving a modifier held.
        if (it == std::end(kKeysyms) || keycodeOf(it->second) == 0) {
            throw std::runtime_error("no key for " + name);
        }
        keys.push_back(keycodeOf(it->second));
        start = end + 1;
    }
    for (const xcb_keycode_t key : keys) {
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // Released in reverse, so the modifiers stay down until the last key is up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    sync();
}

void XDriver::sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                         std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    // The event names the client but is sent to the root with the substructure masks, which is
    // where a window manager listens for such requests. The client itself does not receive it.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
}

void XDriver::requestClose(xcb_window_t client) {
    // Source indication 2: a pager, as a keyboard shortcut or a taskbar would ask.
    sendToRoot(client, atom("_NET_CLOSE_WINDOW"), XCB_CURRENT_TIME, 2);
}

void XDriver::requestIconify(xcb_window_t client) {
    sendToRoot(client, atom("WM_CHANGE_STATE"), 3);  // IconicState
}

void XDriver::requestActivate(xcb_window_t client) {
    // Here the source indication comes first and the time second, the other way round from
    // _NET_CLOSE_WINDOW.
    sendToRoot(client, atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
}

void XDriver::requestMove(xcb_window_t client, int x, int y) {
    // Gravity static-less default (0), x and y given, source a pager.
    const std::uint32_t flags = (1u << 8) | (1u << 9) | (2u << 12);
    // Bits 8 and 9 mark x and y as present, giving flags 0x2300; width and height stay 0 and
    // unmarked, so the size is kept. A negative coordinate keeps its bits in the cast: -5 is sent
    // as 0xfffffffb.
    sendToRoot(client, atom("_NET_MOVERESIZE_WINDOW"), flags, static_cast<std::uint32_t>(x),
               static_cast<std::uint32_t>(y));
}

void XDriver::requestResize(xcb_window_t client, int width, int height) {
    // Width and height given, source a pager.
    const std::uint32_t flags = (1u << 10) | (1u << 11) | (2u << 12);
    // Flags are 0x2c00 here, so the two zeros for x and y are not taken as a position.
    sendToRoot(client, atom("_NET_MOVERESIZE_WINDOW"), flags, 0, 0,
               static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

bool XDriver::waitForSize(xcb_window_t client, int width, int height, const Deadline& deadline) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, client, XCB_CW_EVENT_MASK, &mask);
    return waitUntil(
        [&] {
            auto* geometry =
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, client), nullptr);
            const bool done =
                geometry != nullptr && geometry->width == width && geometry->height == height;
            std::free(geometry);
            return done;
        },
        deadline);
}

}  // namespace wl::test
