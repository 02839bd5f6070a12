#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Pid.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/WindowFacts.h"

namespace wl::desktop::x11 {

// One managed client window as first seen. Window ids are reused quickly, so a window is known by
// its id together with the instance number it got when it was first seen.
struct ManagedWindow {
    // How the window became known: from _NET_CLIENT_LIST, or as the active window before the
    // window manager listed it (some list new clients one change late).
    enum class Source { ClientList, ActiveBeforeListed };

    xcb_window_t id = XCB_NONE;
    std::uint64_t instance = 0;
    WindowFacts facts;
    Source source = Source::ClientList;
    bool positionStale = false;  // the client moved in a way that did not tell where to
    bool unmapPending = false;   // unmapped; the next WM_STATE tells withdrawn from iconic
};

// Told about changes of the managed windows, on the main thread, from inside event handling.
// Implementations record what happened and queue any further work on the main queue; the next
// event is dispatched only after that work ran (after a close or an activation).
class ManagedWindowsObserver {
public:
    virtual ~ManagedWindowsObserver() = default;
    // Windows seen for the first time, in the window manager's client-list order.
    virtual void windowsManaged(const std::vector<const ManagedWindow*>& windows) = 0;
    // The window was closed: withdrawn (unmapped, then WM_STATE deleted or Withdrawn), dropped
    // from the client list, or destroyed; told once per instance. Minimising is not a close.
    virtual void windowWithdrawn(const ManagedWindow& window) = 0;
    // _NET_ACTIVE_WINDOW names a new window (never None, never the same window twice in a row).
    // `window` is null when it is not a managed client.
    virtual void activeWindowChanged(const ManagedWindow* window) = 0;
};

// A mirror of the window manager's managed client windows (_NET_CLIENT_LIST), kept current by
// events, so that reading the windows of an application needs no round trip to the X server.
class ManagedWindows final : public EventSink {
public:
    explicit ManagedWindows(Connection& connection);
    ~ManagedWindows() override;
    ManagedWindows(const ManagedWindows&) = delete;
    ManagedWindows& operator=(const ManagedWindows&) = delete;

    void addObserver(ManagedWindowsObserver& observer);
    void removeObserver(ManagedWindowsObserver& observer);

    // Selects the root window's events and reads the current clients. Observers hear of them.
    void start();

    // The live instance of a window; null when it is gone or is another instance now.
    const ManagedWindow* find(xcb_window_t id, std::uint64_t instance) const;
    // The managed windows of a process, in client-list order.
    std::vector<const ManagedWindow*> windowsOf(platform::Pid pid) const;
    // All managed windows, in client-list order.
    std::vector<const ManagedWindow*> all() const;

    // The window manager's own window (_NET_SUPPORTING_WM_CHECK), which names its client; XCB_NONE
    // when no window manager announces itself.
    xcb_window_t windowManagerWindow() const { return windowManagerWindow_; }
    // The name the window manager announces there (_NET_WM_NAME); empty when none.
    const std::string& windowManagerName() const { return windowManagerName_; }

    // Re-reads the positions the events could not tell, all in one pipelined pass.
    void refreshStalePositions();
    // Re-reads one window's position if it is stale. False when the window vanished.
    bool refreshPositionIfStale(xcb_window_t id);

    void handleEvent(const xcb_generic_event_t& event) override;

private:
    // Whether a change of _NET_ACTIVE_WINDOW is told to the observers (not while starting).
    enum class ActivationReport { Silent, ToObservers };
    // How a window went: destroyed, or withdrawn and possibly mapped again later.
    enum class Departure { Destroyed, Withdrawn };
    // Who sent a ConfigureNotify: the window manager (synthetic, root coordinates) or the server.
    enum class ConfigureSender { WindowManager, Server };

    void syncClientList();
    // Takes in the active window the client list does not name yet, if the window manager manages
    // it (WM_STATE set).
    void adoptUnlisted(xcb_window_t active);
    void announceManaged(const std::vector<xcb_window_t>& arrived);
    void readWindowManagerWindow();
    void readActiveWindow(ActivationReport report);
    void withdraw(xcb_window_t id, Departure departure);
    void applyClientAreas(const std::vector<xcb_window_t>& ids);
    void handleProperty(const xcb_property_notify_event_t& event, std::uint32_t sequence);
    // Whether the last read of the active window already saw the change an event with `sequence`
    // tells of: the server stamps each event with the last request of ours it had processed.
    bool activeWindowReadSince(std::uint32_t sequence) const;
    void handleConfigure(const xcb_configure_notify_event_t& event, ConfigureSender sender);
    ManagedWindow* lookup(xcb_window_t id);

    Connection& connection_;
    std::unordered_map<xcb_window_t, ManagedWindow> windows_;
    std::vector<xcb_window_t> order_;  // client-list order
    std::uint64_t nextInstance_ = 1;
    // The active window by instance: X hands a departed client's ids to the next client, so the
    // same id can be a new window of another application.
    std::uint64_t activeInstance_ = 0;
    // The request that last read _NET_ACTIVE_WINDOW.
    std::optional<std::uint32_t> activeWindowRead_;
    xcb_window_t windowManagerWindow_ = XCB_NONE;
    std::string windowManagerName_;
    std::vector<ManagedWindowsObserver*> observers_;
};

}  // namespace wl::desktop::x11
