/*
 * Keeps a table of the windows the window manager manages, with facts about each, and tells
 * observers when one arrives, leaves or becomes active. start() selects events and reads the first
 * state; after that handleEvent() routes events to handlers that update or reread what changed.
 * syncClientList() settles the table against the published list, adoptUnlisted() takes in an
 * active window ahead of it, and withdraw() is the one way out. windows_ and order_ hold the same
 * ids whenever observers are called, and the instance number tells apart windows that had the same
 * id in turn.
 */
#include "platform/desktop/x11/ManagedWindows.h"

#include <algorithm>
#include <unordered_set>

#include "platform/desktop/x11/XcbReply.h"

namespace wl::desktop::x11 {

namespace {

constexpr std::uint32_t kClientEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kRootEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

void selectEvents(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
    // Unchecked: a window that is already gone answers with an error event, which is expected.
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

std::optional<std::vector<xcb_window_t>> readWindowList(Connection& connection,
                                                        xcb_get_property_cookie_t cookie) {
    xcb_ewmh_get_windows_reply_t list{};
    const bool ok = xcb_ewmh_get_windows_reply(&connection.ewmh(), cookie, &list, nullptr) != 0;
    if (!ok) {
        return std::nullopt;
    }
    // Copied before the wipe, which frees the reply that list.windows points into.
    std::vector<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

}  // namespace

ManagedWindows::ManagedWindows(Connection& connection) : connection_(connection) {
    connection_.addEventSink(*this);
}

ManagedWindows::~ManagedWindows() {
    connection_.removeEventSink(*this);
}

void ManagedWindows::addObserver(ManagedWindowsObserver& observer) {
    observers_.push_back(&observer);
}

void ManagedWindows::removeObserver(ManagedWindowsObserver& observer) {
    std::erase(observers_, &observer);
}

void ManagedWindows::start() {
    if (!connection_.isConnected()) {
        return;
    }
    // Events first, then the scan: a client list written between the two is not missed.
    selectEvents(connection_.raw(), connection_.root(), kRootEvents);
    readWindowManagerWindow();
    syncClientList();
    // Comes after the client list, so that the active window is normally found in the table.
    // Silent only records it: observers hear of changes from here on.
    readActiveWindow(ActivationReport::Silent);
}

// An id alone is not enough, since the server can give it to a later window: if id 0x400 was
// instance 5 and is now instance 9, asking for 5 gives null.
const ManagedWindow* ManagedWindows::find(xcb_window_t id, std::uint64_t instance) const {
    const auto it = windows_.find(id);
    return it != windows_.end() && it->second.instance == instance ? &it->second : nullptr;
}

std::vector<const ManagedWindow*> ManagedWindows::windowsOf(platform::Pid pid) const {
    // A rebuild asks this for every application: one pass over the windows, not a lookup of each
    // listed id; the rare process with several windows gets them in client-list order.
    std::vector<const ManagedWindow*> result;
    for (const auto& [id, window] : windows_) {
        if (window.facts.owner.pid == pid) {
            result.push_back(&window);
        }
    }
    if (result.size() > 1) {
        const auto place = [this](const ManagedWindow* window) {
            return std::find(order_.begin(), order_.end(), window->id) - order_.begin();
        };
        std::sort(result.begin(), result.end(),
                  [&place](const ManagedWindow* a, const ManagedWindow* b) {
                      return place(a) < place(b);
                  });
    }
    return result;
}

std::vector<const ManagedWindow*> ManagedWindows::all() const {
    std::vector<const ManagedWindow*> result;
    result.reserve(order_.size());
    for (const xcb_window_t id : order_) {
        if (const auto it = windows_.find(id); it != windows_.end()) {
            result.push_back(&it->second);
        }
    }
    return result;
}

ManagedWindow* ManagedWindows::lookup(xcb_window_t id) {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// Works in this order: read the list, withdraw what left it, take in what is new, rebuild order_,
// then announce. With order_ A, B, C, where C was adopted before being listed, and a new list B,
// D, window A is withdrawn, D is added and order_ becomes B, D, C.
void ManagedWindows::syncClientList() {
    xcb_ewmh_connection_t& ewmh = connection_.ewmh();
    auto list = readWindowList(connection_, xcb_ewmh_get_client_list(&ewmh, 0));
    connection_.afterReplyWait();
    // No list at all: the window manager is gone (or restarting) and manages nothing.
    const std::vector<xcb_window_t> clients = list.value_or(std::vector<xcb_window_t>{});
    const std::unordered_set<xcb_window_t> listed(clients.begin(), clients.end());

    // Collected first, because withdraw() erases from the order_ being walked.
    std::vector<xcb_window_t> removed;
    for (const xcb_window_t id : order_) {
        ManagedWindow& window = windows_.at(id);
        if (listed.contains(id)) {
            // Once the list has named an adopted window, its later absence from the list counts as
            // leaving.
            window.source = ManagedWindow::Source::ClientList;
        } else if (window.source == ManagedWindow::Source::ClientList) {
            // Taken in before the list named it: it leaves by its own events, not by the list.
            removed.push_back(id);
        }
    }
    for (const xcb_window_t id : removed) {
        withdraw(id, Departure::Withdrawn);
    }

    std::vector<xcb_window_t> added;
    // The list comes from another program and may repeat an id; without the check a repeat would
    // be announced twice.
    for (const xcb_window_t id : clients) {
        if (!windows_.contains(id) && std::find(added.begin(), added.end(), id) == added.end()) {
            added.push_back(id);
        }
    }
    // Events before facts: a change made while the facts are read then arrives as an event instead
    // of going unnoticed.
    for (const xcb_window_t id : added) {
        selectEvents(connection_.raw(), id, kClientEvents);
    }
    const auto facts = readWindowFacts(connection_, added);
    std::vector<xcb_window_t> arrived;
    for (std::size_t i = 0; i < added.size(); ++i) {
        // A window without facts is left out entirely. Not being in windows_, it is tried again at
        // the next sync that still lists it.
        if (facts[i]) {
            windows_.emplace(added[i], ManagedWindow{added[i], nextInstance_++, *facts[i]});
            arrived.push_back(added[i]);
        }
    }
    std::vector<xcb_window_t> order;
    for (const xcb_window_t id : clients) {
        if (windows_.contains(id) && std::find(order.begin(), order.end(), id) == order.end()) {
            order.push_back(id);
        }
    }
    for (const xcb_window_t id : order_) {
        if (windows_.contains(id) && !listed.contains(id)) {
            order.push_back(id);
        }
    }
    order_ = std::move(order);
    // Last, so that observers asking for all() or windowsOf() find the new windows in their
    // places.
    announceManaged(arrived);
}

void ManagedWindows::adoptUnlisted(xcb_window_t active) {
    // A window manager sets WM_STATE on the windows it manages; a window without it, such as a
    // menu that bypasses the manager, is not taken in.
    const IcccmState state = readIcccmState(connection_, active);
    if (state != IcccmState::Normal && state != IcccmState::Iconic) {
        return;
    }
    selectEvents(connection_.raw(), active, kClientEvents);
    const xcb_window_t ids[] = {active};
    auto facts = readWindowFacts(connection_, ids);
    if (!facts[0] || windows_.contains(active)) {
        return;
    }
    ManagedWindow window{active, nextInstance_++, std::move(*facts[0])};
    // Keeps syncClientList() from withdrawing the window for not being listed yet.
    window.source = ManagedWindow::Source::ActiveBeforeListed;
    windows_.emplace(active, std::move(window));
    order_.push_back(active);
    announceManaged({active});
}

void ManagedWindows::announceManaged(const std::vector<xcb_window_t>& arrived) {
    if (arrived.empty()) {
        return;
    }
    std::vector<const ManagedWindow*> managed;
    for (const xcb_window_t id : arrived) {
        managed.push_back(&windows_.at(id));
    }
    // Iterates over a copy, since an observer may add or remove observers while it is told.
    for (ManagedWindowsObserver* observer : std::vector(observers_)) {
        observer->windowsManaged(managed);
    }
}

void ManagedWindows::readWindowManagerWindow() {
    xcb_ewmh_connection_t& ewmh = connection_.ewmh();
    xcb_window_t window = XCB_NONE;
    if (xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, connection_.root()), &window, nullptr) ==
        0) {
        window = XCB_NONE;
    }
    windowManagerWindow_ = window;
    // Cleared first, so that a manager without a readable name does not inherit the previous
    // one's.
    windowManagerName_.clear();
    xcb_ewmh_get_utf8_strings_reply_t name{};
    if (window != XCB_NONE && xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window),
                                                         &name, nullptr) != 0) {
        windowManagerName_.assign(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    }
    connection_.afterReplyWait();
}

void ManagedWindows::readActiveWindow(ActivationReport report) {
    xcb_ewmh_connection_t& ewmh = connection_.ewmh();
    xcb_window_t active = XCB_NONE;
    const xcb_get_property_cookie_t cookie = xcb_ewmh_get_active_window(&ewmh, 0);
    // Kept before waiting: activeWindowReadSince() compares later property events with this
    // request to skip changes the read already covers.
    activeWindowRead_ = cookie.sequence;
    const bool ok = xcb_ewmh_get_active_window_reply(&ewmh, cookie, &active, nullptr) != 0;
    connection_.afterReplyWait();
    // None is written between two windows at every switch: no activation.
    if (!ok || active == XCB_NONE) {
        return;
    }
    if (lookup(active) == nullptr) {
        // Activated before its client-list entry reached us, or before the window manager listed
        // it at all.
        syncClientList();
    }
    if (lookup(active) == nullptr) {
        adoptUnlisted(active);
    }
    // Looked up anew, since the calls above can change the table. Null if the window could not be
    // taken in.
    const ManagedWindow* window = lookup(active);
    // A rewrite of the same window is no change; an id that came back with a new window is.
    if (window != nullptr && window->instance == activeInstance_) {
        return;
    }
    // 0 stands for an active window outside the table; observers are then given null.
    activeInstance_ = window != nullptr ? window->instance : 0;
    if (report == ActivationReport::Silent) {
        return;
    }
    for (ManagedWindowsObserver* observer : std::vector(observers_)) {
        observer->activeWindowChanged(window);
    }
    // Observers may have queued work for this activation; it runs before the next event changes
    // the table.
    connection_.holdUntilQueuedWorkRan();
}

void ManagedWindows::withdraw(xcb_window_t id, Departure departure) {
    const auto it = windows_.find(id);
    // A window can leave twice, for example dropped from the list and then destroyed; the second
    // time finds nothing.
    if (it == windows_.end()) {
        return;
    }
    // Taken out before anyone is told: observers get the last known facts in gone, while lookups
    // no longer find the window.
    const ManagedWindow gone = std::move(it->second);
    windows_.erase(it);
    std::erase(order_, id);
    if (gone.instance == activeInstance_) {
        // Whatever comes to the front next is a change, even a new window under the same id.
        activeInstance_ = 0;
    }
    if (departure == Departure::Withdrawn) {
        // The client may map the window again later; the window manager then lists it anew and
        // it becomes a new instance with fresh events.
        selectEvents(connection_.raw(), id, 0);
    }
    for (ManagedWindowsObserver* observer : std::vector(observers_)) {
        observer->windowWithdrawn(gone);
    }
    connection_.holdUntilQueuedWorkRan();
}

void ManagedWindows::refreshStalePositions() {
    std::vector<xcb_window_t> stale;
    for (const xcb_window_t id : order_) {
        if (windows_.at(id).positionStale) {
            stale.push_back(id);
        }
    }
    applyClientAreas(stale);
}

bool ManagedWindows::refreshPositionIfStale(xcb_window_t id) {
    ManagedWindow* window = lookup(id);
    if (window == nullptr) {
        return false;
    }
    if (window->positionStale) {
        applyClientAreas({id});
    }
    // Tells whether the window is still in the table, not whether the read succeeded;
    // positionStale may still be set.
    return lookup(id) != nullptr;
}

void ManagedWindows::applyClientAreas(const std::vector<xcb_window_t>& ids) {
    if (ids.empty()) {
        return;
    }
    const auto areas = readClientAreas(connection_, ids);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A window that vanished keeps its entry until its DestroyNotify is dispatched.
        ManagedWindow* window = lookup(ids[i]);
        // Without an area the flag stays set, so a later refresh tries again.
        if (window == nullptr || !areas[i]) {
            continue;
        }
        window->facts.clientArea = *areas[i];
        window->positionStale = false;
        if (window->facts.extentsSource == ExtentsSource::WindowTree) {
            // The frame may have been made, or made anew, since: read it again with the position.
            auto extents = readExtentsFromWindowTree(connection_, ids[i], *areas[i]);
            // The entry is looked up afresh after the read, and the result is dropped if the
            // window has gone from the table.
            if (ManagedWindow* still = lookup(ids[i])) {
                still->facts.extents = extents;
            }
        }
    }
}

void ManagedWindows::handleEvent(const xcb_generic_event_t& event) {
    // The top bit marks an event sent by a client with SendEvent; the rest is the type. 0x96 is
    // 0x80 plus 22, a ConfigureNotify that was sent and not generated by the server.
    const bool synthetic = (event.response_type & 0x80) != 0;
    switch (event.response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY:
            // The property event struct has no field for xcb's full 32-bit sequence number, so it
            // is passed along.
            handleProperty(reinterpret_cast<const xcb_property_notify_event_t&>(event),
                           event.full_sequence);
            break;
        case XCB_CONFIGURE_NOTIFY:
            handleConfigure(reinterpret_cast<const xcb_configure_notify_event_t&>(event),
                            synthetic ? ConfigureSender::WindowManager : ConfigureSender::Server);
            break;
        case XCB_UNMAP_NOTIFY: {
            const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
            // A real unmap happens both on minimising and on withdrawing, so it only sets a flag;
            // the WM_STATE change that follows decides in handleProperty().
            if (ManagedWindow* window = lookup(unmap.window); window && !synthetic) {
                window->unmapPending = true;
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (ManagedWindow* window = lookup(map.window)) {
                window->unmapPending = false;
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (ManagedWindow* window = lookup(reparent.window)) {
                window->positionStale = true;
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            withdraw(destroy.window, Departure::Destroyed);
            break;
        }
        default:
            break;
    }
}

// True if the latest read of the active window was requested after this event, and so has seen its
// change. With the read at 120, an event at 118 gives -2 and is skipped, while one at 120 gives 0
// and is read. Across the wrap, 0xFFFFFFFE against 5 gives -7, still earlier. False before the
// first read.
bool ManagedWindows::activeWindowReadSince(std::uint32_t sequence) const {
    // Sequence numbers wrap around: compare by distance.
    return activeWindowRead_ && static_cast<std::int32_t>(sequence - *activeWindowRead_) < 0;
}

void ManagedWindows::handleProperty(const xcb_property_notify_event_t& event,
                                    std::uint32_t sequence) {
    xcb_ewmh_connection_t& ewmh = connection_.ewmh();
    if (event.window == connection_.root()) {
        if (event.atom == ewmh._NET_CLIENT_LIST) {
            syncClientList();
        } else if (event.atom == ewmh._NET_ACTIVE_WINDOW && !activeWindowReadSince(sequence)) {
            // A window manager writes None and then the new window at every switch; the second
            // change often arrives while the first one's read waits for its reply, and that read
            // already saw it.
            readActiveWindow(ActivationReport::ToObservers);
        } else if (event.atom == ewmh._NET_SUPPORTING_WM_CHECK) {
            readWindowManagerWindow();
        }
        return;
    }
    ManagedWindow* window = lookup(event.window);
    if (window == nullptr) {
        return;
    }
    if (event.atom == connection_.wmStateAtom()) {
        if (!window->unmapPending) {
            return;
        }
        const IcccmState state = event.state == XCB_PROPERTY_DELETE
                                     ? IcccmState::Absent
                                     : readIcccmState(connection_, event.window);
        // Normal changes nothing: unmapPending stays set and the next WM_STATE change is judged
        // again.
        if (state == IcccmState::Absent || state == IcccmState::Withdrawn) {
            withdraw(event.window, Departure::Withdrawn);
        } else if (state == IcccmState::Iconic) {
            window->unmapPending = false;  // minimised, still listed
        }
    } else if (event.atom == ewmh._NET_FRAME_EXTENTS) {
        auto extents = readFrameExtents(connection_, event.window);
        if (ManagedWindow* still = lookup(event.window)) {
            still->facts.extents = extents;
            // From now on applyClientAreas() leaves the extents alone and no longer reads them
            // from the window tree.
            still->facts.extentsSource = ExtentsSource::Published;
        }
    } else if (event.atom == ewmh._NET_WM_WINDOW_TYPE || event.atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        const WindowKind kind = readWindowKind(connection_, event.window);
        if (ManagedWindow* still = lookup(event.window)) {
            still->facts.kind = kind;
        }
    }
}

void ManagedWindows::handleConfigure(const xcb_configure_notify_event_t& event,
                                     ConfigureSender sender) {
    ManagedWindow* window = lookup(event.window);
    // The same change can also be reported through the parent, with event naming the parent; only
    // the window's own report counts.
    if (window == nullptr || event.event != event.window) {
        return;
    }
    platform::Rect& area = window->facts.clientArea;
    // The size is right from either sender; only the origin differs. A sent event with 100, 50 and
    // 800 by 600 sets both and clears the flag; a real one with 4, 24 sets the size, keeps the old
    // origin and marks it stale for the next refresh.
    area.size = {double(event.width), double(event.height)};
    if (sender == ConfigureSender::WindowManager) {
        // The window manager tells a client where its frame moved it, in root coordinates.
        area.origin = {double(event.x), double(event.y)};
        window->positionStale = false;
    } else {
        // A real ConfigureNotify is relative to the frame; where the frame is, it does not say.
        window->positionStale = true;
    }
}

}  // namespace wl::desktop::x11
