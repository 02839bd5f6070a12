/*
 * Drives a tray icon and its menus from outside the program under test, over a separate X
 * connection. Windows are recognised by walking the window tree and comparing _NET_WM_PID, and
 * input is faked through XTEST. The waits in the class go through waitUntil, which rechecks a
 * condition as X events come in; a condition can thus only be noticed promptly if the events that
 * announce it were selected beforehand, and several methods select them on individual windows for
 * that reason. Queries on windows that have vanished give empty results instead of errors, since
 * windows may disappear between two requests.
 */
#include "TrayDriver.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>

namespace wl::test {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB replies are allocated with malloc and belong to the caller, hence free as the deleter. A
// null reply, which is what a failed request gives, stays a null pointer that callers must test.
template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

TrayDriver::TrayDriver(const std::string& display)
    : x_(display), connection_(x_.raw()), root_(x_.root()) {
    // Windows mapped, unmapped and reparented anywhere at the top, and the tray's announcement.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    damageEvent_ = damage->first_event;
    // The DAMAGE protocol wants the version negotiated before its other requests are used; the
    // reply itself is not needed, only freed.
    owned(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                         nullptr));
    sync();
}

TrayDriver::~TrayDriver() = default;

void TrayDriver::sync() {
    x_.sync();
}

// Events seen during a wait also pass through noteEvent, whatever the wait is for. A keyboard grab
// that arrives while clickIconUntilMenuOpens is still waiting for the menu is therefore remembered
// for a later waitForKeyboardGrab.
bool TrayDriver::waitUntil(const std::function<bool()>& condition, const Deadline& deadline) {
    return x_.waitUntil(condition, deadline,
                        [this](const xcb_generic_event_t& event) { noteEvent(event); });
}

void TrayDriver::noteEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client with SendEvent; without the mask those would
    // not match their type.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_FOCUS_OUT || type == XCB_FOCUS_IN) {
        const auto& focus = reinterpret_cast<const xcb_focus_out_event_t&>(event);
        // The flag latches: later focus events with another mode do not clear it, only
        // expectKeyboardGrab does. The mode tells a grab from an ordinary move of the focus.
        keyboardGrabbed_ = keyboardGrabbed_ || focus.mode == XCB_NOTIFY_MODE_GRAB;
    }
}

void TrayDriver::expectKeyboardGrab() {
    keyboardGrabbed_ = false;
    auto focus =
        owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // None and PointerRoot are not windows; the root window already reports focus changes.
    if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
        focus->focus != root_) {
        // An event mask belongs to one client, so this leaves the program's own selection alone.
        // It does replace the mask this connection had on the window, which on the root would end
        // the structure events that wake the waits.
        const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection_, focus->focus, XCB_CW_EVENT_MASK, &mask);
    }
    // The round trip makes sure the selection is in force before the caller opens the menu;
    // otherwise the grab could come first and go unreported.
    sync();
}

bool TrayDriver::waitForKeyboardGrab(const Deadline& deadline) {
    return waitUntil([&] { return keyboardGrabbed_; }, deadline);
}

xcb_atom_t TrayDriver::atom(const char* name) {
    return x_.atom(name);
}

std::optional<std::uint32_t> TrayDriver::pidOf(xcb_window_t window) {
    auto reply = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // A missing property comes back with format 0 and no data, and a vanished window gives no
    // reply; both count as having no process id. An empty optional never equals a pid, so callers
    // can compare directly.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

std::vector<xcb_atom_t> TrayDriver::atomsOf(xcb_window_t window, xcb_atom_t property) {
    auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 8 bytes give two atoms. The request asks for
    // 64 four-byte units, so at most 64 atoms are returned.
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> TrayDriver::childrenOf(xcb_window_t window) {
    auto reply =
        owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

// A window counts as viewable only if it and all its ancestors are mapped. For a destroyed window
// the result is false and `overrideRedirect` is left untouched, so callers must initialise it.
bool TrayDriver::isViewable(xcb_window_t window, bool* overrideRedirect) {
    auto reply = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (!reply) {
        return false;
    }
    if (overrideRedirect != nullptr) {
        *overrideRedirect = reply->override_redirect != 0;
    }
    return reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool TrayDriver::waitForTrayHost(const Deadline& deadline) {
    return waitUntil([&] { return selectionOwned("_NET_SYSTEM_TRAY_S0"); }, deadline);
}

bool TrayDriver::selectionOwned(const std::string& name) {
    auto reply = owned(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(name.c_str())), nullptr));
    return reply && reply->owner != XCB_NONE;
}

std::optional<xcb_window_t> TrayDriver::waitForEmbeddedIcon(pid_t pid, const Deadline& deadline) {
    std::optional<xcb_window_t> icon;
    // Below the top level: a window of `pid` whose parent belongs to somebody else.
    std::function<void(xcb_window_t, bool)> search = [&](xcb_window_t parent, bool topLevel) {
        for (const xcb_window_t child : childrenOf(parent)) {
            if (icon) {
                return;
            }
            // Take root > tray window (pid 10) > icon (pid 20) > inner window (pid 20). The search
            // for 20 matches the icon, whose parent has another pid, but not the inner window,
            // whose parent is also 20. Direct children of the root are skipped because they are
            // not embedded in anything.
            if (!topLevel && pidOf(child) == static_cast<std::uint32_t>(pid) &&
                pidOf(parent) != static_cast<std::uint32_t>(pid)) {
                if (isViewable(child)) {
                    icon = child;
                    return;
                }
                // Embedded but not yet shown: its mapping, deep in the tray, must wake the wait.
                const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection_, child, XCB_CW_EVENT_MASK, &mask);
            }
            search(child, false);
        }
    };
    waitUntil(
        [&] {
            // The whole tree is walked again on each check, since the icon may be embedded,
            // replaced or moved between events.
            search(root_, true);
            return icon.has_value();
        },
        deadline);
    return icon;
}

std::optional<xcb_window_t> TrayDriver::clickIconUntilMenuOpens(pid_t pid, std::uint8_t button,
                                                                const Deadline& deadline) {
    constexpr int kReplacementsTolerated = 3;
    // All attempts share one deadline, so retrying does not lengthen the wait. A retry happens
    // only when the icon went away; a surviving icon without a menu ends the loop with no result.
    for (int attempt = 0; attempt < kReplacementsTolerated; ++attempt) {
        const auto icon = waitForEmbeddedIcon(pid, deadline);
        if (!icon) {
            return std::nullopt;
        }
        // Its going away must wake the wait below.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, *icon, XCB_CW_EVENT_MASK, &mask);
        const auto rect = rootGeometry(*icon);
        if (!rect || !isViewable(*icon)) {
            continue;
        }
        // This has to come before the click: it clears the grab flag, and done afterwards it could
        // wipe out the very grab the click caused.
        expectKeyboardGrab();
        click(rect->centerX(), rect->centerY(), button);
        // A replacement is briefly a top-level window of `pid` itself: the icon's going is looked
        // at first.
        waitUntil([&] { return !isViewable(*icon) || openMenu(pid).has_value(); }, deadline);
        if (!isViewable(*icon)) {
            continue;
        }
        return openMenu(pid) ? icon : std::nullopt;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> TrayDriver::openMenu(pid_t pid) {
    // A program's popup menus are its override-redirect top-level windows; of those only tooltips
    // say what they are (Qt marks a parentless menu as a normal window).
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t tooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    std::optional<xcb_window_t> topmost;
    for (const xcb_window_t window : childrenOf(root_)) {  // bottom to top
        bool overrideRedirect = false;
        // isViewable fills in `overrideRedirect`, so it must be evaluated before the flag is
        // tested; the order of these conditions matters.
        if (pidOf(window) != static_cast<std::uint32_t>(pid) ||
            !isViewable(window, &overrideRedirect) || !overrideRedirect) {
            continue;
        }
        const auto types = atomsOf(window, type);
        if (std::find(types.begin(), types.end(), tooltip) == types.end()) {
            // Each later match replaces the earlier one, and the children are listed bottom to
            // top. With a menu and its submenu open, the submenu is returned.
            topmost = window;
        }
    }
    return topmost;
}

bool TrayDriver::waitForMenu(pid_t pid, bool open, const Deadline& deadline) {
    return waitUntil([&] { return openMenu(pid).has_value() == open; }, deadline);
}

std::optional<xcb_window_t> TrayDriver::waitForMenuAbove(pid_t pid, xcb_window_t menu,
                                                         const Deadline& deadline) {
    std::optional<xcb_window_t> above;
    waitUntil(
        [&] {
            above = openMenu(pid);
            return above && *above != menu;
        },
        deadline);
    // The condition is tested again because the wait may have ended at the deadline, with `above`
    // empty or still equal to `menu`.
    return above && *above != menu ? above : std::nullopt;
}

std::vector<xcb_window_t> TrayDriver::topLevelWindows() {
    return childrenOf(root_);
}

std::optional<xcb_window_t> TrayDriver::waitForHiddenPopup(pid_t pid,
                                                           const std::vector<xcb_window_t>& before,
                                                           const Deadline& deadline) {
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t tooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    // Starting from `before` means events are selected only on new windows, and once for each. It
    // cannot replace `before` in the test below, because new windows are added to it before they
    // have been judged.
    std::set<xcb_window_t> watched(before.begin(), before.end());
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            for (const xcb_window_t window : childrenOf(root_)) {
                if (watched.insert(window).second) {
                    // Its properties may come after its creation: their arrival wakes the wait.
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
                }
                if (std::find(before.begin(), before.end(), window) != before.end()) {
                    continue;
                }
                bool overrideRedirect = false;
                // Toolkit windows get their types right after they are made; until they have
                // them, a tooltip cannot be told from a menu.
                const auto types = atomsOf(window, type);
                // A window destroyed in the meantime is not viewable either, but its
                // `overrideRedirect` stays false, so it is not taken for a hidden popup.
                if (pidOf(window) == static_cast<std::uint32_t>(pid) && !types.empty() &&
                    !isViewable(window, &overrideRedirect) && overrideRedirect &&
                    std::find(types.begin(), types.end(), tooltip) == types.end()) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        deadline);
    return found;
}

std::optional<WindowRect> TrayDriver::rootGeometry(xcb_window_t window) {
    auto geometry =
        owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry reply gives a position relative to the parent, which is of no use for an icon
    // nested in the tray. Translating the window's own (0, 0) to the root gives the screen
    // position that clicks need.
    auto translated = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !translated) {
        return std::nullopt;
    }
    return WindowRect{translated->dst_x, translated->dst_y, geometry->width, geometry->height};
}

std::vector<std::uint32_t> TrayDriver::pixels(xcb_window_t window) {
    const auto rect = rootGeometry(window);
    if (!rect) {
        return {};
    }
    auto image =
        owned(xcb_get_image_reply(connection_,
                                  xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                0, static_cast<std::uint16_t>(rect->width),
                                                static_cast<std::uint16_t>(rect->height), ~0u),
                                  nullptr));
    // Images of lower depth do not hold one colour in each 32-bit word, so they are not
    // interpreted.
    if (!image || image->depth < 24) {
        return {};
    }
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> result(data, data + xcb_get_image_data_length(image.get()) / 4);
    for (auto& pixel : result) {
        // The top byte is alpha or padding, depending on the depth. Clearing it makes 0xff336699
        // and 0x00336699 compare equal.
        pixel &= 0x00ffffff;
    }
    return result;
}

bool TrayDriver::waitForPixelsToChange(xcb_window_t window,
                                       const std::vector<std::uint32_t>& before,
                                       const Deadline& deadline) {
    const xcb_damage_damage_t damage = xcb_generate_id(connection_);
    // At this level the server reports only when the damage region goes from empty to non-empty,
    // so it must be emptied before further drawing is reported.
    xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const bool changed = waitUntil(
        [&] {
            // Emptying comes before reading. Drawing after this line raises a new event, whereas
            // in the reverse order drawing between the two steps would be cleared without having
            // been looked at.
            xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
            return pixels(window) != before;
        },
        deadline);
    xcb_damage_destroy(connection_, damage);
    sync();
    return changed;
}

void TrayDriver::movePointer(int x, int y) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    sync();
}

void TrayDriver::click(int x, int y, std::uint8_t button) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    // Button events carry no position; they act where the pointer is, so the motion must be sent
    // first.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    sync();
}

void TrayDriver::parkPointer() {
    const auto screen = rootGeometry(root_);
    // On a screen 768 high this is y = 767, the last row. Without a geometry reply the pointer
    // goes to the top-left corner.
    movePointer(0, screen ? screen->height - 1 : 0);
}

xcb_keycode_t TrayDriver::keycodeFor(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    if (!mapping) {
        return kNoKeycode;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // The table holds `perCode` keysyms for each keycode, and only the first, the unshifted
        // one, is compared. With a lowest keycode of 8 and 7 keysyms per code, index 16 reads
        // entry 112 and stands for keycode 24. Keysyms that need Shift are therefore not found.
        if (syms[code * perCode] == keysym) {
            return static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
    }
    return kNoKeycode;
}

void TrayDriver::typeKey(std::uint32_t keysym, std::optional<std::uint32_t> modifier) {
    const xcb_keycode_t code = keycodeFor(keysym);
    const xcb_keycode_t held = modifier ? keycodeFor(*modifier) : kNoKeycode;
    // Both keys are looked up before anything is sent, so the exception cannot leave the modifier
    // pressed.
    if (code == kNoKeycode || (modifier && held == kNoKeycode)) {
        throw std::runtime_error("no key for keysym " + std::to_string(keysym));
    }
    const auto send = [&](std::uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(connection_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    if (modifier) {
        send(XCB_KEY_PRESS, held);
    }
    send(XCB_KEY_PRESS, code);
    send(XCB_KEY_RELEASE, code);
    if (modifier) {
        send(XCB_KEY_RELEASE, held);
    }
    sync();
}

bool waitForJsonFile(const std::filesystem::path& path,
                     const std::function<bool(const nlohmann::json&)>& holds,
                     const Deadline& deadline) {
    // The watch is set up before the first read, so a change made after that read is already
    // queued and ends the poll at once. Non-blocking mode lets the draining loop below stop when
    // the queue is empty.
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        throw std::runtime_error("inotify_init1 failed");
    }
    ::inotify_add_watch(fd, path.parent_path().c_str(),
                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY);
    bool held = false;
    for (;;) {
        std::ifstream file(path);
        if (file) {
            // With exceptions turned off, incomplete JSON gives a discarded value, so a
            // half-written file simply leads to another round.
            const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
            if (!document.is_discarded() && holds(document)) {
                held = true;
                break;
            }
        }
        // Checked after the read, so the file is examined at least once even if the deadline has
        // already passed.
        if (deadline.passed()) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, deadline.remainingMs());
        char buffer[4096];
        // One save can raise several events; they are dropped together and followed by a single
        // new read. Since the read comes after the draining, no change is missed.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(fd);
    return held;
}

}  // namespace wl::test
