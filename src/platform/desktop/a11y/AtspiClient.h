#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/a11y/AccessibleNode.h"
#include "platform/desktop/a11y/BusCalls.h"
#include "platform/desktop/a11y/CloseButtonLocation.h"
#include "platform/desktop/a11y/TitleBarSearch.h"

namespace wl::desktop::a11y {

// The reader's work on the accessibility bus, on the bus thread only (its thread-default main
// context answers every call and signal): connects, follows which application has which pid,
// finds the close button of each watched window and keeps it current from the bus's events.
// Every call is asynchronous with a time limit, and each application is searched on its own: one
// that never answers delays nothing but its own windows.
class AtspiClient {
public:
    // A watched window's close button found, changed, or lost (none).
    using Publish = std::function<void(std::uint64_t watch, std::optional<CloseButtonLocation>)>;
    // The bus could not be reached, or went away; says why.
    using Unavailable = std::function<void(const std::string& reason)>;

    // `callTimeout`: how long one call may wait for its answer.
    AtspiClient(std::chrono::milliseconds callTimeout, Publish publish, Unavailable unavailable);
    ~AtspiClient();
    AtspiClient(const AtspiClient&) = delete;
    AtspiClient& operator=(const AtspiClient&) = delete;

    // Connects to the session bus, asks it for the accessibility bus, connects there and starts
    // following the applications.
    void start();
    // Cancels everything in flight; the callbacks of cancelled calls still arrive (and do nothing).
    void stop();
    // Whether no call is waiting any more (after stop(), once its cancellations have arrived).
    bool isIdle() const;

    void watch(std::uint64_t id, const WindowQuery& query);
    void resize(std::uint64_t id, platform::Size surface);
    // Reads the location again: what was reported does not fit the window any more.
    void refresh(std::uint64_t id);
    void unwatch(std::uint64_t id);

private:
    struct Application {
        platform::Pid pid = 0;  // 0 until the bus has told it
        bool searching = false;
        bool searchAgain = false;
        GSource* pendingSearch = nullptr;  // a search asked for by events, started shortly after
    };
    struct Watch {
        WindowQuery query;
        std::string application;  // bus name of the application where it was found
        std::string framePath;
        std::string buttonPath;
        std::optional<CloseButtonLocation> published;
        GSource* recheck = nullptr;  // the next read of its extents, when one is due
        int recheckAttempts = 0;
        bool rechecking = false;  // a read of its extents is waiting for its answers
        bool confirming = false;  // the next read only confirms what was just published
    };

    // Connects to the bus at `address` (`which` names it in the failure's reason) and keeps the
    // connection in `into`; `connected` goes on from there.
    void connectBus(const std::string& address, const char* which, GDBusConnection*& into,
                    std::function<void()> connected);
    void askForAccessibilityBus();
    void followTheBus();
    void registerEvents();
    void fail(const std::string& reason);

    void listApplications();
    void learnPid(const std::string& busName);
    void forgetApplication(const std::string& busName);
    void scheduleSearch(const std::string& busName);
    void search(const std::string& busName);
    void searchFrames(const std::string& busName, std::vector<AccessibleNode> toplevels,
                      Completeness completeness);
    void searchDone(const std::string& busName);
    // Searches every application with this pid; false when none is known.
    bool searchApplicationsOf(platform::Pid pid);
    bool watchesPid(platform::Pid pid) const;
    void publish(std::uint64_t id, Watch& watch, std::optional<CloseButtonLocation> location);
    void recheck(std::uint64_t id);
    void scheduleRecheck(std::uint64_t id);
    // Reads a new location once more a moment later: a toolkit lays a window out over a few
    // frames, and a reading taken in between would stand until the next event.
    void scheduleConfirmation(std::uint64_t id, Watch& watch);

    static void onChildrenChanged(GDBusConnection*, const gchar* sender, const gchar* path,
                                  const gchar*, const gchar*, GVariant*, gpointer self);
    static void onStateChanged(GDBusConnection*, const gchar* sender, const gchar* path,
                               const gchar*, const gchar*, GVariant* parameters, gpointer self);
    static void onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* parameters, gpointer self);
    static void onClosed(GDBusConnection*, gboolean, GError*, gpointer self);

    std::chrono::milliseconds callTimeout_;
    Publish publish_;
    Unavailable unavailable_;
    GCancellable* cancellable_;
    GDBusConnection* session_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::unique_ptr<BusCalls> sessionCalls_;
    std::unique_ptr<BusCalls> calls_;
    std::vector<guint> subscriptions_;
    gulong closedHandler_ = 0;
    int connecting_ = 0;  // connection attempts in flight
    bool stopping_ = false;
    bool listing_ = false;
    bool listAgain_ = false;
    std::map<std::string, Application> applications_;
    std::map<std::uint64_t, Watch> watches_;
};

}  // namespace wl::desktop::a11y
