/*
 * Reads what the X server and the clients' own properties tell about windows: owner process,
 * class, kind, frame widths, position and state. Requests go out first and replies are taken
 * afterwards, so a batch of windows shares its waiting; small helpers then turn each raw reply
 * into a value and treat a null or ill-formed one as absent. The batch reader falls back to the
 * window tree for windows without published frame widths, and the single-window readers use the
 * same helpers. Each reader that has waited for replies calls afterReplyWait before it returns.
 */
#include "platform/desktop/x11/WindowFacts.h"

#include <unistd.h>
#include <xcb/res.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <tuple>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

// Long enough for any honest WM_CLASS and for hostile 64 KiB names; anything beyond is cut.
constexpr std::uint32_t kMaxStringLongs = 256 * 1024 / 4;

// The buffer is zeroed and one byte longer than the length passed, so the name is terminated even
// if it was cut. On failure the result is empty, and namesThisHost then matches no machine.
std::string localHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

// An unset property is answered with format 0, so the format test covers it as well as a property
// of another width. The length is passed on explicitly because WM_CLASS holds NUL bytes that
// splitWmClass needs.
std::string propertyText(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

// The length is in bytes, so 4 means one whole 32-bit value. It also serves for WM_TRANSIENT_FOR
// and WM_STATE, whose first value is 32 bits wide too.
std::optional<std::uint32_t> firstCardinal(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
}

// The span points into the reply, which the caller must keep alive while it uses the list. The
// byte length is divided by 4: 12 bytes make three atoms.
std::span<const xcb_atom_t> atomList(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    return {static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4};
}

// Takes the first entry that is marked as a local pid and carries a value. Zero and anything above
// INT32_MAX are passed over, so the cast cannot give a negative pid.
std::optional<platform::Pid> localClientPid(const xcb_res_query_client_ids_reply_t* reply) {
    if (reply == nullptr) {
        return std::nullopt;
    }
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid > 0 && pid <= INT32_MAX) {
                return static_cast<platform::Pid>(pid);
            }
        }
    }
    return std::nullopt;
}

// The first known type decides, whatever follows it: DOCK before NORMAL gives Other, while an
// unknown atom before DIALOG gives Dialog. The transient flag counts only if no type was known, so
// a transient window that declares NORMAL stays Normal.
WindowKind kindFromTypes(xcb_ewmh_connection_t& ewmh, std::span<const xcb_atom_t> types,
                         bool isTransient) {
    const xcb_atom_t others[] = {
        ewmh._NET_WM_WINDOW_TYPE_DESKTOP,       ewmh._NET_WM_WINDOW_TYPE_DOCK,
        ewmh._NET_WM_WINDOW_TYPE_TOOLBAR,       ewmh._NET_WM_WINDOW_TYPE_MENU,
        ewmh._NET_WM_WINDOW_TYPE_UTILITY,       ewmh._NET_WM_WINDOW_TYPE_SPLASH,
        ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU,
        ewmh._NET_WM_WINDOW_TYPE_TOOLTIP,       ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION,
        ewmh._NET_WM_WINDOW_TYPE_COMBO,         ewmh._NET_WM_WINDOW_TYPE_DND,
    };
    // The list is in order of preference; types this backend does not know are skipped.
    for (const xcb_atom_t type : types) {
        if (type == ewmh._NET_WM_WINDOW_TYPE_NORMAL) {
            return WindowKind::Normal;
        }
        if (type == ewmh._NET_WM_WINDOW_TYPE_DIALOG) {
            return WindowKind::Dialog;
        }
        if (std::find(std::begin(others), std::end(others), type) != std::end(others)) {
            return WindowKind::Other;
        }
    }
    // Without a known type, a managed transient window is a dialog, any other a normal window.
    return isTransient ? WindowKind::Dialog : WindowKind::Normal;
}

// Sends the request without waiting. The limit counts 32-bit units, so 1 fetches up to 4 bytes and
// 64 up to 256. Any property type is accepted, which is why the readers of the reply check format
// and length themselves.
xcb_get_property_cookie_t getProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom,
                                      std::uint32_t longs) {
    return xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

// xcb returns null when a request failed, and that null is kept, so callers must test the pointer
// before they use it.
template <typename Reply>
XcbPtr<Reply> take(Reply* reply) {
    return XcbPtr<Reply>(reply);
}

}  // namespace

// For "xterm\0XTerm\0" the first NUL is at 5, the rest is "XTerm\0", and cutting it at its own NUL
// leaves "XTerm". A value without any NUL becomes the instance, with an empty class.
std::pair<std::string, std::string> splitWmClass(std::string_view value) {
    const auto end = value.find('\0');
    if (end == std::string_view::npos) {
        return {std::string(value), {}};
    }
    std::string_view rest = value.substr(end + 1);
    rest = rest.substr(0, rest.find('\0'));
    return {std::string(value.substr(0, end)), std::string(rest)};
}

// Works in three passes: send everything, collect everything, then fill in missing frame widths.
// The result has one entry per window in the same order, and with no connection all of them are
// none.
std::vector<std::optional<WindowFacts>> readWindowFacts(Connection& connection,
                                                        std::span<const xcb_window_t> windows) {
    std::vector<std::optional<WindowFacts>> result(windows.size());
    if (!connection.isConnected() || windows.empty()) {
        return result;
    }
    xcb_connection_t* c = connection.raw();
    xcb_ewmh_connection_t& ewmh = connection.ewmh();
    const bool useResource = connection.extensions().resource;

    // One window's outstanding requests. The clientIds cookie is filled only when the X-Resource
    // extension is there, so its reply may be asked for only under the same condition.
    struct Cookies {
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_res_query_client_ids_cookie_t clientIds;
        xcb_get_property_cookie_t netWmPid, clientMachine, wmClass, types, transientFor, extents;
    };
    std::vector<Cookies> cookies(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i];
        Cookies& k = cookies[i];
        k.geometry = xcb_get_geometry(c, w);
        // The geometry reply gives a position relative to the parent, which for a reparented
        // client is a frame and not the root. Translating the window's own point (0, 0) gives the
        // root coordinates instead.
        k.position = xcb_translate_coordinates(c, w, connection.root(), 0, 0);
        if (useResource) {
            const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.clientIds = xcb_res_query_client_ids(c, 1, &spec);
        }
        k.netWmPid = getProperty(c, w, ewmh._NET_WM_PID, 1);
        k.clientMachine = getProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, 64);
        k.wmClass = getProperty(c, w, XCB_ATOM_WM_CLASS, kMaxStringLongs);
        k.types = getProperty(c, w, ewmh._NET_WM_WINDOW_TYPE, 32);
        k.transientFor = getProperty(c, w, XCB_ATOM_WM_TRANSIENT_FOR, 1);
        k.extents = getProperty(c, w, ewmh._NET_FRAME_EXTENTS, 4);
    }

    // Asked once for the whole batch, since the name is the same for each window.
    const std::string host = localHostName();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Cookies& k = cookies[i];
        // All replies of a window are collected before the check for a vanished one, so that
        // skipping it leaves no unread replies in the connection.
        auto geometry = take(xcb_get_geometry_reply(c, k.geometry, nullptr));
        auto position = take(xcb_translate_coordinates_reply(c, k.position, nullptr));
        auto clientIds =
            useResource ? take(xcb_res_query_client_ids_reply(c, k.clientIds, nullptr)) : nullptr;
        auto netWmPid = take(xcb_get_property_reply(c, k.netWmPid, nullptr));
        auto clientMachine = take(xcb_get_property_reply(c, k.clientMachine, nullptr));
        auto wmClass = take(xcb_get_property_reply(c, k.wmClass, nullptr));
        auto types = take(xcb_get_property_reply(c, k.types, nullptr));
        auto transientFor = take(xcb_get_property_reply(c, k.transientFor, nullptr));
        auto extents = take(xcb_get_property_reply(c, k.extents, nullptr));
        // Only these two replies are indispensable, as each existing window has a geometry. The
        // others may be absent and leave their defaults.
        if (!geometry || !position) {
            continue;  // vanished
        }
        WindowFacts facts;
        facts.clientArea = {{double(position->dst_x), double(position->dst_y)},
                            {double(geometry->width), double(geometry->height)}};
        // Settled before the pid, because both branches below use it: the first carries the host
        // over into the new owner, the second accepts a claim only if the host is empty.
        const std::string machine = propertyText(clientMachine.get());
        if (!machine.empty() && !namesThisHost(machine, host)) {
            facts.owner.otherHost = machine;
        }
        // The server's own answer outranks _NET_WM_PID, which is looked at only when the server
        // names no process. If neither gives a usable pid, the owner's pid is not set here.
        if (auto pid = localClientPid(clientIds.get())) {
            // For a forwarded window this is the local end of the forwarding (ssh): followed, but
            // never signalled (see SignalPolicy).
            facts.owner = {*pid, OwnerProof::XServer, facts.owner.otherHost};
        } else if (auto claimed = firstCardinal(netWmPid.get()); claimed && *claimed > 0 &&
                                                                 *claimed <= INT32_MAX &&
                                                                 facts.owner.otherHost.empty()) {
            // _NET_WM_PID is the client's own claim and only means something on its own machine;
            // a pid from another host would name an unrelated local process.
            facts.owner.pid = static_cast<platform::Pid>(*claimed);
            facts.owner.proof = OwnerProof::Claim;
        }
        std::tie(facts.wmInstance, facts.wmClass) = splitWmClass(propertyText(wmClass.get()));
        // An unset property and one that holds window 0 both mean not transient.
        const bool isTransient = firstCardinal(transientFor.get()).value_or(XCB_NONE) != XCB_NONE;
        facts.kind = kindFromTypes(ewmh, atomList(types.get()), isTransient);
        // Four 32-bit values take 16 bytes; anything shorter leaves the widths empty for the last
        // pass to look up.
        if (extents && extents->format == 32 &&
            xcb_get_property_value_length(extents.get()) >= 16) {
            const auto* v =
                static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
            facts.extents = FrameExtents{v[0], v[1], v[2], v[3]};
        }
        result[i] = std::move(facts);
    }
    connection.afterReplyWait();
    // Kept out of the loop above because each lookup waits for several round trips of its own,
    // which would stall the collecting of the batch.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (result[i] && !result[i]->extents) {
            result[i]->extents =
                readExtentsFromWindowTree(connection, windows[i], result[i]->clientArea);
            // Set even if the tree showed no frame, so the source means something only when the
            // widths are present.
            result[i]->extentsSource = ExtentsSource::WindowTree;
        }
    }
    return result;
}

// Subtracts the client's rectangle from the frame's outer one. With a frame at (100, 100), 800 by
// 624, border 1, and a client at (101, 125), 800 by 600, left is 1, top 25, right 100 + 800 + 2 -
// 901 = 1 and bottom 100 + 624 + 2 - 725 = 1.
std::optional<FrameExtents> readExtentsFromWindowTree(Connection& connection, xcb_window_t window,
                                                      const platform::Rect& clientArea) {
    if (!connection.isConnected()) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection.raw();
    // Up the tree to the child of the root: a frame is rarely more than two windows deep.
    xcb_window_t topLevel = window;
    // Each step needs the previous parent, so these requests cannot be sent together. The bound
    // limits the round trips spent on one window.
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = take(xcb_query_tree_reply(c, xcb_query_tree(c, topLevel), nullptr));
        if (!tree) {
            connection.afterReplyWait();
            return std::nullopt;
        }
        if (tree->parent == connection.root()) {
            break;
        }
        topLevel = tree->parent;
    }
    auto frame = take(xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevel), nullptr));
    connection.afterReplyWait();
    // If the client itself is the child of the root, nothing was put around it and there is no
    // frame to measure.
    if (topLevel == window || !frame) {
        return std::nullopt;
    }
    // X reports a window's position at the outer corner of its border but its width and height
    // without the border. Left and top therefore already include it, while right and bottom need
    // it added twice.
    const double border = frame->border_width;
    const double left = clientArea.origin.x - frame->x;
    const double top = clientArea.origin.y - frame->y;
    const double right =
        frame->x + frame->width + 2 * border - (clientArea.origin.x + clientArea.size.width);
    const double bottom =
        frame->y + frame->height + 2 * border - (clientArea.origin.y + clientArea.size.height);
    // This must come before the casts below, since converting a negative double to an unsigned
    // integer is undefined.
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        return std::nullopt;  // not around the client: no frame we understand
    }
    return FrameExtents{std::uint32_t(left), std::uint32_t(right), std::uint32_t(top),
                        std::uint32_t(bottom)};
}

// Sends two requests per window before the first wait, so the cost in waiting hardly grows with
// the number of windows. A window counts only if both replies arrived.
std::vector<std::optional<platform::Rect>> readClientAreas(Connection& connection,
                                                           std::span<const xcb_window_t> windows) {
    std::vector<std::optional<platform::Rect>> result(windows.size());
    if (!connection.isConnected() || windows.empty()) {
        return result;
    }
    xcb_connection_t* c = connection.raw();
    std::vector<std::pair<xcb_get_geometry_cookie_t, xcb_translate_coordinates_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t w : windows) {
        cookies.emplace_back(xcb_get_geometry(c, w),
                             xcb_translate_coordinates(c, w, connection.root(), 0, 0));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto geometry = take(xcb_get_geometry_reply(c, cookies[i].first, nullptr));
        auto position = take(xcb_translate_coordinates_reply(c, cookies[i].second, nullptr));
        if (geometry && position) {
            result[i] = platform::Rect{{double(position->dst_x), double(position->dst_y)},
                                       {double(geometry->width), double(geometry->height)}};
        }
    }
    connection.afterReplyWait();
    return result;
}

// Waits for one round trip. The result 0 stands for every way of not knowing: no connection, no
// extension, no window, a failed request or no usable pid in the answer.
platform::Pid readClientPid(Connection& connection, xcb_window_t window) {
    if (!connection.isConnected() || !connection.extensions().resource || window == XCB_NONE) {
        return 0;
    }
    xcb_connection_t* c = connection.raw();
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply =
        take(xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    connection.afterReplyWait();
    return localClientPid(reply.get()).value_or(0);
}

// Compares without regard to case. "PC" and "pc.lan" match by first label, "pc.lan" and "pc.home"
// do not, and "localhost" matches any known host. An empty host matches nothing, not even
// "localhost".
bool namesThisHost(std::string_view machine, std::string_view host) {
    const auto lower = [](std::string_view text) {
        std::string result(text);
        // The parameter is an unsigned char because std::tolower is undefined for negative values,
        // which bytes above 127 would be where char is signed.
        std::transform(result.begin(), result.end(), result.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return result;
    };
    const auto firstLabel = [](std::string_view name) { return name.substr(0, name.find('.')); };
    if (host.empty()) {
        return false;
    }
    const std::string m = lower(machine);
    const std::string h = lower(host);
    // A short name matches the first label of a qualified one; two qualified names must agree.
    const bool oneIsShort = m.find('.') == std::string::npos || h.find('.') == std::string::npos;
    return m == h || m == "localhost" || (oneIsShort && firstLabel(m) == firstLabel(h));
}

// Only the first four values are requested, so a longer property is accepted and its remainder
// ignored.
std::optional<std::array<std::uint32_t, 4>> readFourCardinals(Connection& connection,
                                                              xcb_window_t window,
                                                              xcb_atom_t property) {
    if (!connection.isConnected()) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection.raw();
    auto reply = take(xcb_get_property_reply(c, getProperty(c, window, property, 4), nullptr));
    connection.afterReplyWait();
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
        return std::nullopt;
    }
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::array<std::uint32_t, 4>{v[0], v[1], v[2], v[3]};
}

std::optional<FrameExtents> readFrameExtents(Connection& connection, xcb_window_t window) {
    const auto v = readFourCardinals(connection, window, connection.ewmh()._NET_FRAME_EXTENTS);
    if (!v) {
        return std::nullopt;
    }
    return FrameExtents{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

// Without a connection the kind is Other. A failed reply counts like an unset property, so if both
// fail the result is Normal.
WindowKind readWindowKind(Connection& connection, xcb_window_t window) {
    if (!connection.isConnected()) {
        return WindowKind::Other;
    }
    xcb_connection_t* c = connection.raw();
    const auto typesCookie = getProperty(c, window, connection.ewmh()._NET_WM_WINDOW_TYPE, 32);
    const auto transientCookie = getProperty(c, window, XCB_ATOM_WM_TRANSIENT_FOR, 1);
    auto types = take(xcb_get_property_reply(c, typesCookie, nullptr));
    auto transient = take(xcb_get_property_reply(c, transientCookie, nullptr));
    connection.afterReplyWait();
    const bool isTransient = firstCardinal(transient.get()).value_or(XCB_NONE) != XCB_NONE;
    return kindFromTypes(connection.ewmh(), atomList(types.get()), isTransient);
}

IcccmState readIcccmState(Connection& connection, xcb_window_t window) {
    if (!connection.isConnected()) {
        return IcccmState::Absent;
    }
    xcb_connection_t* c = connection.raw();
    auto reply = take(
        xcb_get_property_reply(c, getProperty(c, window, connection.wmStateAtom(), 2), nullptr));
    connection.afterReplyWait();
    // The fallback ~0u equals none of the cases, so an unreadable or deleted property ends in
    // Absent, as does any other number, such as 2.
    switch (firstCardinal(reply.get()).value_or(~0u)) {
        case 0:
            return IcccmState::Withdrawn;
        case 1:
            return IcccmState::Normal;
        case 3:
            return IcccmState::Iconic;
        default:
            return IcccmState::Absent;
    }
}

}  // namespace wl::desktop::x11
