/*
 * Finds the close button of each watched window on the accessibility bus and reports when its
 * location changes. Control starts with the session bus, which gives the address of the
 * accessibility bus; there the client subscribes to events, lists the applications and learns
 * their pids. A search matches an application's toplevels to the watched surface sizes and looks
 * for the button in the matching frames, while a recheck reads again just a frame and button
 * already found. Timers, D-Bus callbacks and public methods share the two maps without locks, so
 * they must run on one thread, and callbacks look their entries up again by name or id.
 */
#include "platform/desktop/a11y/AtspiClient.h"

#include <algorithm>
#include <set>

#include "platform/desktop/a11y/AccessibleReads.h"
#include "platform/desktop/a11y/AtspiProtocol.h"
#include "platform/desktop/a11y/TitleBarControls.h"
#include "platform/desktop/a11y/TitleBarSearch.h"
#include "platform/desktop/xdg/SessionBusAddress.h"

namespace wl::desktop::a11y {

namespace {

// Starting the accessibility bus may take the session bus a while on a loaded machine.
constexpr int kSetupTimeoutMs = 10000;
// Applications send their tree changes in bursts (a window being built sends dozens); one search
// after the burst does for all of them.
constexpr guint kSearchDelayMs = 30;
// After a resize the application lays its window out anew in its own time; its frame is read
// again until its size fits the new surface.
constexpr guint kRecheckDelayMs = 40;
// With the delay doubling from 40 ms, the waits are 40, 80, 160, 320 and 640 ms: 1240 ms in all,
// besides the time the reads take, before the window is searched anew.
constexpr int kRecheckAttempts = 5;

constexpr const char* kDBusName = "org.freedesktop.DBus";
constexpr const char* kDBusPath = "/org/freedesktop/DBus";
constexpr const char* kDBusInterface = "org.freedesktop.DBus";

// A one-shot timer on the calling thread's context.
GSource* addTimeout(guint ms, std::function<void()> fire) {
    GSource* source = g_timeout_source_new(ms);
    // The callable moves to the heap because GLib keeps only a pointer to it; the destroy notify
    // below deletes it when the source ends, whether it fired or was cancelled.
    auto* callback = new std::function<void()>(std::move(fire));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        callback, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_get_thread_default());
    // The caller gets a reference of its own besides the context's: cancelTimeout gives it back,
    // or the callback does when the timer fires.
    return source;
}

// Takes a null pointer as no timer, and leaves null behind, so cancelling twice does nothing more.
void cancelTimeout(GSource*& source) {
    if (source != nullptr) {
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }
}

std::string messageOf(const GError* error) {
    return error != nullptr ? error->message : "no answer";
}

// A frame fits when it fills the surface or is smaller both ways, as when the surface has a margin
// round it. For a surface of 800x600, frames of 800x600 and 748x548 fit, while 800x548 does not:
// it equals the surface in one direction only.
bool fitsSurface(platform::Size frame, platform::Size surface) {
    return frame == surface || (frame.width < surface.width && frame.height < surface.height);
}

}  // namespace

AtspiClient::AtspiClient(std::chrono::milliseconds callTimeout, Publish publish,
                         Unavailable unavailable)
    : callTimeout_(callTimeout),
      publish_(std::move(publish)),
      unavailable_(std::move(unavailable)),
      cancellable_(g_cancellable_new()) {}

// The timers' callbacks hold `this`, so they are cancelled here, and the BusCalls objects go
// before the connections they were made with. A connection that was never made is null and is
// skipped.
AtspiClient::~AtspiClient() {
    stop();
    for (auto& [name, application] : applications_) {
        cancelTimeout(application.pendingSearch);
    }
    for (auto& [id, watch] : watches_) {
        cancelTimeout(watch.recheck);
    }
    calls_.reset();
    sessionCalls_.reset();
    for (GDBusConnection* connection : {bus_, session_}) {
        if (connection != nullptr) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
        }
    }
    g_object_unref(cancellable_);
}

// Two connections are made in turn: the session bus, asked only for an address, then the
// accessibility bus at that address. A failure on the way is reported and ends the chain; nothing
// tries again.
void AtspiClient::start() {
    const auto address = xdg::sessionBusAddress();
    if (!address) {
        fail("there is no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        return;
    }
    connectBus(*address, "the D-Bus session bus", session_, [this] {
        // Setup calls get the long limit; calls on the accessibility bus get callTimeout_ instead.
        sessionCalls_ = std::make_unique<BusCalls>(session_, cancellable_, kSetupTimeoutMs);
        askForAccessibilityBus();
    });
}

void AtspiClient::stop() {
    if (stopping_) {
        return;
    }
    // Set before cancelling, so that callbacks which end because of it find the flag and report
    // nothing. The connections stay open until the destructor.
    stopping_ = true;
    g_cancellable_cancel(cancellable_);
    if (bus_ != nullptr) {
        for (const guint subscription : subscriptions_) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription);
        }
        subscriptions_.clear();
        if (closedHandler_ != 0) {
            g_signal_handler_disconnect(bus_, closedHandler_);
            closedHandler_ = 0;
        }
    }
}

// Tells when no connection attempt or call is left whose callback would still use this object;
// cancelled ones count until they have come back. Pending timers are not counted.
bool AtspiClient::isIdle() const {
    return connecting_ == 0 && (!calls_ || calls_->outstanding() == 0) &&
           (!sessionCalls_ || sessionCalls_->outstanding() == 0);
}

void AtspiClient::fail(const std::string& reason) {
    if (!stopping_) {
        unavailable_(reason);
    }
}

// --- connecting ------------------------------------------------------------------------------

void AtspiClient::connectBus(const std::string& address, const char* which, GDBusConnection*& into,
                             std::function<void()> connected) {
    // Carries the request through GLib's single data pointer; the callback takes it back into a
    // unique_ptr, so each way out frees it. It holds a bare `self` and a reference to the member
    // to fill, so the client must outlive the attempt, which connecting_ counts.
    struct Attempt {
        AtspiClient* self;
        std::string which;
        GDBusConnection*& into;
        std::function<void()> connected;
    };
    ++connecting_;
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_,
        [](GObject*, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Attempt> attempt(static_cast<Attempt*>(data));
            AtspiClient* self = attempt->self;
            --self->connecting_;
            GError* error = nullptr;
            GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
            if (connection == nullptr) {
                self->fail("cannot connect to " + attempt->which + ": " + messageOf(error));
                g_error_free(error);
                return;
            }
            attempt->into = connection;  // owned from here on, also when stopping
            if (!self->stopping_) {
                // Losing a bus must not end the process; for the accessibility bus, onClosed deals
                // with it.
                g_dbus_connection_set_exit_on_close(connection, FALSE);
                attempt->connected();
            }
        },
        new Attempt{this, which, into, std::move(connected)});
}

void AtspiClient::askForAccessibilityBus() {
    sessionCalls_->call(
        atspi::kBusLauncherName, atspi::kBusLauncherPath, atspi::kBusLauncherInterface,
        "GetAddress", nullptr, "(s)",
        [this](GVariant* reply, const GError* error) {
            if (stopping_) {
                return;
            }
            if (reply == nullptr) {
                fail("the session bus offers no accessibility bus (" + messageOf(error) + ")");
                return;
            }
            const gchar* address = nullptr;
            g_variant_get(reply, "(&s)", &address);
            connectBus(address, "the accessibility bus", bus_, [this] {
                calls_ = std::make_unique<BusCalls>(bus_, cancellable_,
                                                    static_cast<int>(callTimeout_.count()));
                followTheBus();
            });
        },
        BusCalls::AutoStart::Yes);
}

void AtspiClient::followTheBus() {
    // Handlers are in place before anything is asked for, so an application that joins while the
    // list is being fetched is still noticed. A null sender or path in the subscriptions below
    // matches any.
    closedHandler_ = g_signal_connect(bus_, "closed", G_CALLBACK(&AtspiClient::onClosed), this);
    const auto subscribe = [this](const char* sender, const char* interface, const char* member,
                                  const char* path, GDBusSignalCallback callback) {
        subscriptions_.push_back(
            g_dbus_connection_signal_subscribe(bus_, sender, interface, member, path, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, callback, this, nullptr));
    };
    subscribe(nullptr, atspi::kObjectEventInterface, "ChildrenChanged", nullptr,
              &AtspiClient::onChildrenChanged);
    subscribe(nullptr, atspi::kObjectEventInterface, "StateChanged", nullptr,
              &AtspiClient::onStateChanged);
    subscribe(kDBusName, kDBusInterface, "NameOwnerChanged", kDBusPath,
              &AtspiClient::onNameOwnerChanged);
    // The registry may not run yet: asking it for the events starts it, and the applications
    // are listed once it answers.
    registerEvents();
}

void AtspiClient::registerEvents() {
    // Applications send only the events someone asked the registry for. The registry is started
    // on demand, like the bus: these requests must be allowed to start it (while it starts, the
    // bus holds them for it), or no event would ever come from an application that joins later.
    bool first = true;
    for (const char* event :
         {atspi::kChildrenChangedEvent, atspi::kShowingChangedEvent, atspi::kVisibleChangedEvent}) {
        // at-spi2-core 2.46 takes the event, the properties to send along, and which
        // application's events (all); earlier registries take the event alone.
        calls_->call(
            atspi::kRegistryName, atspi::kRegistryPath, atspi::kRegistryInterface, "RegisterEvent",
            g_variant_new("(s@ass)", event, g_variant_new_strv(nullptr, 0), ""), "()",
            [this, event, first](GVariant* reply, const GError* error) {
                if (stopping_) {
                    return;
                }
                // An argument error is how an earlier registry turns the longer form down; the
                // event is then asked for again in the form with the event alone. Other errors are
                // not retried.
                if (reply == nullptr &&
                    g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS)) {
                    calls_->call(
                        atspi::kRegistryName, atspi::kRegistryPath, atspi::kRegistryInterface,
                        "RegisterEvent", g_variant_new("(s)", event), "()",
                        [](GVariant*, const GError*) {}, BusCalls::AutoStart::Yes);
                }
                // Of the three requests only the first starts the listing, and it does so whether
                // or not it succeeded, so the applications present now can be found even without
                // events.
                if (first) {
                    listApplications();
                }
            },
            BusCalls::AutoStart::Yes);
        first = false;
    }
}

void AtspiClient::onClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto* self = static_cast<AtspiClient*>(data);
    if (self->stopping_) {
        return;
    }
    // Reported before stop(), since fail() says nothing once stopping_ is set. Each watch that had
    // a location is then told that it is lost.
    self->fail("the accessibility bus closed");
    for (auto& [id, watch] : self->watches_) {
        self->publish(id, watch, std::nullopt);
    }
    self->stop();
}

// --- applications ----------------------------------------------------------------------------

void AtspiClient::listApplications() {
    if (!calls_ || stopping_) {
        return;
    }
    // One listing runs at a time. Requests made meanwhile, however many, fold into one more
    // listing after it, because the answer on its way may predate them.
    if (listing_) {
        listAgain_ = true;
        return;
    }
    listing_ = true;
    readChildren(*calls_, {atspi::kRegistryName, atspi::kRootPath},
                 [this](std::optional<std::vector<ObjectRef>> children) {
                     listing_ = false;
                     if (stopping_) {
                         return;
                     }
                     if (children) {
                         for (const ObjectRef& child : *children) {
                             // A known application keeps its entry, with its pid and search state.
                             // Listing only adds: entries are removed by forgetApplication, when
                             // the name leaves the bus.
                             if (!applications_.contains(child.first)) {
                                 applications_.emplace(child.first, Application{});
                                 learnPid(child.first);
                             }
                         }
                     }
                     if (std::exchange(listAgain_, false)) {
                         listApplications();
                     }
                 });
}

void AtspiClient::learnPid(const std::string& busName) {
    // The bus itself vouches for the pid: an application cannot claim another's windows.
    calls_->call(kDBusName, kDBusPath, kDBusInterface, "GetConnectionUnixProcessID",
                 g_variant_new("(s)", busName.c_str()), "(u)",
                 [this, busName](GVariant* reply, const GError*) {
                     const auto it = applications_.find(busName);
                     if (stopping_ || it == applications_.end()) {
                         return;
                     }
                     if (reply == nullptr) {
                         // Gone before it could be asked; its name's end is on its way.
                         return;
                     }
                     guint32 pid = 0;
                     g_variant_get(reply, "(u)", &pid);
                     it->second.pid = static_cast<platform::Pid>(pid);
                     // A window may have been asked for before its application's pid was known;
                     // this starts the search that such a watch is waiting for.
                     if (watchesPid(it->second.pid)) {
                         search(busName);
                     }
                 });
}

void AtspiClient::forgetApplication(const std::string& busName) {
    const auto it = applications_.find(busName);
    if (it == applications_.end()) {
        return;
    }
    // The entry holds the only pointer to its timer, so the timer is cancelled before the erase.
    // The watches bound to this name are then unbound, which lets another bus name of the same pid
    // take them over.
    cancelTimeout(it->second.pendingSearch);
    applications_.erase(it);
    for (auto& [id, watch] : watches_) {
        if (watch.application == busName) {
            watch.application.clear();
            watch.framePath.clear();
            watch.buttonPath.clear();
            publish(id, watch, std::nullopt);
        }
    }
}

// True when some application is known to have this pid, even if its search was only noted for
// later or finds nothing. False tells watch() that a listing is needed.
bool AtspiClient::searchApplicationsOf(platform::Pid pid) {
    bool known = false;
    for (const auto& [name, application] : applications_) {
        if (application.pid == pid) {
            known = true;
            search(name);
        }
    }
    return known;
}

bool AtspiClient::watchesPid(platform::Pid pid) const {
    // The test against zero keeps applications whose pid is not known from matching a watch.
    return pid > 0 && std::any_of(watches_.begin(), watches_.end(), [pid](const auto& entry) {
               return entry.second.query.pid == pid;
           });
}

// --- events ----------------------------------------------------------------------------------

void AtspiClient::onChildrenChanged(GDBusConnection*, const gchar* sender, const gchar*,
                                    const gchar*, const gchar*, GVariant*, gpointer data) {
    auto* self = static_cast<AtspiClient*>(data);
    if (self->stopping_ || sender == nullptr) {
        return;
    }
    const auto it = self->applications_.find(sender);
    if (it == self->applications_.end()) {
        // The registry's desktop gained or lost an application, or one not yet listed is
        // building its windows: list them again.
        self->listApplications();
    } else if (self->watchesPid(it->second.pid)) {
        self->scheduleSearch(sender);
    }
}

void AtspiClient::onStateChanged(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<AtspiClient*>(data);
    if (self->stopping_ || sender == nullptr ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(siiva{sv})"))) {
        return;
    }
    const gchar* kind = nullptr;
    // The text is borrowed from `parameters`, which lasts for this call, so a view of it is
    // enough. The subscription takes in StateChanged for any state, hence the filter by name
    // below.
    g_variant_get_child(parameters, 0, "&s", &kind);
    const std::string_view state = kind;
    if (state != "showing" && state != "visible" && state != "defunct") {
        return;
    }
    const auto it = self->applications_.find(sender);
    if (it != self->applications_.end() && self->watchesPid(it->second.pid)) {
        self->scheduleSearch(sender);
    }
}

void AtspiClient::onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GVariant* parameters, gpointer data) {
    auto* self = static_cast<AtspiClient*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // The signal comes for names gained, handed over and lost; an empty new owner means lost.
    // Names that are not listed applications pass through forgetApplication without effect.
    if (!self->stopping_ && *newOwner == '\0') {
        self->forgetApplication(name);
    }
}

// --- searching -------------------------------------------------------------------------------

void AtspiClient::scheduleSearch(const std::string& busName) {
    auto& application = applications_.at(busName);
    // The first event of a burst sets the timer and later ones leave it alone, so the search
    // starts 30 ms after the first event and a steady stream of events cannot put it off.
    if (application.pendingSearch != nullptr) {
        return;
    }
    application.pendingSearch = addTimeout(kSearchDelayMs, [this, busName] {
        const auto it = applications_.find(busName);
        if (it != applications_.end()) {
            // This source is being dispatched: it ends by itself once this returns.
            g_source_unref(std::exchange(it->second.pendingSearch, nullptr));
            search(busName);
        }
    });
}

void AtspiClient::search(const std::string& busName) {
    const auto it = applications_.find(busName);
    if (!calls_ || stopping_ || it == applications_.end() || it->second.pid <= 0) {
        return;
    }
    Application& application = it->second;
    // One search per application at a time. A request made during it sets a flag, and searchDone
    // then starts one more, so a change in a part already read is not missed.
    if (application.searching) {
        application.searchAgain = true;
        return;
    }
    // From here each path must end in searchDone, unless the client is stopping or the application
    // is gone; otherwise the flag would stay set and block later searches.
    application.searching = true;
    readChildren(*calls_, {busName, atspi::kRootPath},
                 [this, busName](std::optional<std::vector<ObjectRef>> children) {
                     if (stopping_) {
                         return;
                     }
                     if (!children) {
                         // No answer (a busy or silent application): what was found stays.
                         searchDone(busName);
                         return;
                     }
                     // No windows is a full answer, unlike a failed call, so the watches are still
                     // compared with it. Without this exit the count of waiting reads would start
                     // at zero and searchFrames would not be reached.
                     if (children->empty()) {
                         searchFrames(busName, {}, Completeness::Complete);
                         return;
                     }
                     struct Toplevels {
                         std::vector<AccessibleNode> nodes;
                         std::size_t waiting;
                         Completeness completeness = Completeness::Complete;
                     };
                     auto toplevels = std::make_shared<Toplevels>(Toplevels{{}, children->size()});
                     for (const ObjectRef& child : *children) {
                         readAccessible(
                             *calls_, child,
                             [this, busName, toplevels](std::optional<AccessibleNode> node) {
                                 if (node) {
                                     toplevels->nodes.push_back(std::move(*node));
                                 } else {
                                     // The toplevel that could not be read may be the watched
                                     // window itself, so finding no match must not count as losing
                                     // it.
                                     toplevels->completeness = Completeness::Partial;
                                 }
                                 if (--toplevels->waiting == 0 && !stopping_) {
                                     searchFrames(busName, std::move(toplevels->nodes),
                                                  toplevels->completeness);
                                 }
                             });
                     }
                 });
}

void AtspiClient::searchFrames(const std::string& busName, std::vector<AccessibleNode> toplevels,
                               Completeness completeness) {
    const auto app = applications_.find(busName);
    if (app == applications_.end()) {
        return;
    }
    // Which frame each watched window of this application is.
    std::map<int, std::vector<std::uint64_t>> framesToWatches;
    for (auto& [id, watch] : watches_) {
        // Several bus names may share a pid. Once a watch is bound to one of them, searches of the
        // others leave it alone.
        if (watch.query.pid != app->second.pid ||
            (!watch.application.empty() && watch.application != busName)) {
            continue;
        }
        if (const auto frame = matchFrame(toplevels, watch.query.surfaceSize)) {
            // Watches that match the same frame share one read of its title bar.
            framesToWatches[*frame].push_back(id);
        } else if (watch.application == busName && completeness == Completeness::Complete) {
            watch.application.clear();
            publish(id, watch, std::nullopt);
        }
    }
    if (framesToWatches.empty()) {
        searchDone(busName);
        return;
    }
    // Counts the frames still being read; the last to finish ends the application's search.
    auto waiting = std::make_shared<std::size_t>(framesToWatches.size());
    for (auto& [frameIndex, ids] : framesToWatches) {
        // A copy, because the callback below runs after `toplevels` is gone.
        const AccessibleNode frame = toplevels[static_cast<std::size_t>(frameIndex)];
        TitleBarSearch::start(
            *calls_, busName, frame,
            [this, busName, frame, ids = ids, waiting](std::vector<AccessibleNode> tree,
                                                       Completeness treeCompleteness) {
                if (stopping_) {
                    return;
                }
                const auto button = findCloseButton(tree);
                for (const std::uint64_t id : ids) {
                    // Looked up again by id, since the watch may have ended while the tree was
                    // being read.
                    const auto it = watches_.find(id);
                    if (it == watches_.end()) {
                        continue;
                    }
                    Watch& watch = it->second;
                    if (!button) {
                        // A window read only in part may have its button in the part not read.
                        if (watch.application == busName &&
                            treeCompleteness == Completeness::Complete) {
                            watch.application.clear();
                            publish(id, watch, std::nullopt);
                        }
                        continue;
                    }
                    const AccessibleNode& found = tree[static_cast<std::size_t>(*button)];
                    // These three bind the watch to its objects, so that later rechecks read two
                    // extents instead of the whole title bar.
                    watch.application = busName;
                    watch.framePath = frame.path;
                    watch.buttonPath = found.path;
                    publish(id, watch, CloseButtonLocation{found.extents, frame.extents.size});
                }
                if (--*waiting == 0) {
                    searchDone(busName);
                }
            });
    }
}

void AtspiClient::searchDone(const std::string& busName) {
    const auto it = applications_.find(busName);
    if (it == applications_.end()) {
        return;
    }
    // Cleared before the next search, which would otherwise take itself for a second one and only
    // set the flag again.
    it->second.searching = false;
    if (std::exchange(it->second.searchAgain, false)) {
        search(busName);
    }
}

// Passes on changes only: the same location again is silent, which also ends a chain of
// confirmations. A loss clears the paths, so a recheck still pending finds nothing to read, but
// unbinding the application is left to the callers.
void AtspiClient::publish(std::uint64_t id, Watch& watch,
                          std::optional<CloseButtonLocation> location) {
    if (!location) {
        watch.framePath.clear();
        watch.buttonPath.clear();
    }
    if (watch.published != location) {
        watch.published = location;
        publish_(id, location);
        if (location) {
            scheduleConfirmation(id, watch);
        }
    }
}

void AtspiClient::scheduleConfirmation(std::uint64_t id, Watch& watch) {
    if (watch.buttonPath.empty() || watch.recheck != nullptr || watch.rechecking) {
        return;  // a read is on its way
    }
    // The location just published is read once more after 40 ms, in case the application was still
    // laying its window out. `confirming` lets that read accept a frame whose size has not
    // changed. If the button has moved, publish starts another confirmation; if not, it ends
    // there.
    watch.recheckAttempts = 0;
    watch.confirming = true;
    scheduleRecheck(id);
}

// --- watches ---------------------------------------------------------------------------------

void AtspiClient::watch(std::uint64_t id, const WindowQuery& query) {
    // This may come before the accessibility bus is connected. Then nothing is searched or listed
    // yet, and the watch waits in the map until learnPid meets its pid.
    watches_[id] = Watch{query, {}, {}, {}, std::nullopt, nullptr, 0};
    if (!searchApplicationsOf(query.pid)) {
        // Registered since the last listing, or not yet: a later listing or its first tree
        // change finds it.
        listApplications();
    }
}

void AtspiClient::resize(std::uint64_t id, platform::Size surface) {
    const auto it = watches_.find(id);
    if (it == watches_.end() || it->second.query.surfaceSize == surface) {
        return;
    }
    Watch& watch = it->second;
    watch.query.surfaceSize = surface;
    watch.recheckAttempts = 0;
    // A confirming read would accept the old frame size, so it is called off: the next read has to
    // show the new layout.
    watch.confirming = false;
    cancelTimeout(watch.recheck);
    if (!watch.buttonPath.empty()) {
        // If a read is already under way this does nothing; that read is then judged by the new
        // surface size when it ends.
        recheck(id);
        return;
    }
    // With no button known there is nothing to recheck, but a frame that did not match the old
    // size may match this one.
    searchApplicationsOf(watch.query.pid);
}

void AtspiClient::refresh(std::uint64_t id) {
    const auto it = watches_.find(id);
    if (it == watches_.end() || it->second.recheck != nullptr || it->second.rechecking) {
        return;  // a read is on its way
    }
    Watch& watch = it->second;
    watch.recheckAttempts = 0;
    if (!watch.buttonPath.empty()) {
        recheck(id);
        return;
    }
    searchApplicationsOf(watch.query.pid);
}

void AtspiClient::unwatch(std::uint64_t id) {
    const auto it = watches_.find(id);
    if (it != watches_.end()) {
        // The watch holds the pointer to its timer, so the timer goes first. Reads still under way
        // look the id up and find nothing.
        cancelTimeout(it->second.recheck);
        watches_.erase(it);
    }
}

void AtspiClient::recheck(std::uint64_t id) {
    const auto it = watches_.find(id);
    if (!calls_ || it == watches_.end() || it->second.buttonPath.empty() || it->second.rechecking) {
        return;
    }
    Watch& watch = it->second;
    watch.rechecking = true;
    struct Reads {
        std::optional<platform::Rect> frame;
        std::optional<platform::Rect> button;
        int waiting = 2;
    };
    auto reads = std::make_shared<Reads>();
    // Runs once for each of the two reads, in either order; the second run judges both answers
    // together.
    const auto settle = [this, id, reads] {
        if (--reads->waiting > 0 || stopping_) {
            return;
        }
        const auto found = watches_.find(id);
        if (found == watches_.end()) {
            return;
        }
        Watch& watch = found->second;
        watch.rechecking = false;
        const std::string application = watch.application;
        if (!reads->frame || !reads->button) {
            // The objects are gone (the window was rebuilt), or the application did not answer:
            // look again from the top, which keeps what was found when there is no answer.
            search(application);
            return;
        }
        const platform::Point origin = reads->frame->origin;
        // Both rectangles are relative to the window, while the location is relative to the frame:
        // with the frame at (26, 23) and the button at (700, 31), the button lies at (674, 8).
        const CloseButtonLocation location{
            {{reads->button->origin.x - origin.x, reads->button->origin.y - origin.y},
             reads->button->size},
            reads->frame->size};
        const bool confirming = std::exchange(watch.confirming, false);
        // After a resize the frame must have taken a new size (or the surface's) to count.
        const bool settled =
            fitsSurface(location.frameSize, watch.query.surfaceSize) &&
            (confirming || !watch.published || watch.published->frameSize != location.frameSize ||
             location.frameSize == watch.query.surfaceSize);
        // Say the surface grows from 800x600 to 1000x700 while the published frame is 748x548. A
        // read that still gives 748x548 fits, yet equals the old size, so it is retried; 948x648
        // is accepted. A frame of 1000x700 is accepted at any time, as it equals the surface.
        if (settled) {
            publish(id, watch, location);
        } else if (watch.recheckAttempts < kRecheckAttempts) {
            scheduleRecheck(id);
        } else {
            // The frame never took the new size: read the window anew from the top.
            search(application);
        }
    };
    readExtents(*calls_, {watch.application, watch.framePath},
                [reads, settle](std::optional<platform::Rect> frame) {
                    reads->frame = frame;
                    settle();
                });
    readExtents(*calls_, {watch.application, watch.buttonPath},
                [reads, settle](std::optional<platform::Rect> button) {
                    reads->button = button;
                    settle();
                });
}

void AtspiClient::scheduleRecheck(std::uint64_t id) {
    Watch& watch = watches_.at(id);
    // Doubles with each attempt: 40 ms at a count of 0, 640 ms at 4. The watch must have no timer
    // pending, since the pointer is overwritten below.
    const guint delay = kRecheckDelayMs << watch.recheckAttempts;
    ++watch.recheckAttempts;
    watch.recheck = addTimeout(delay, [this, id] {
        const auto it = watches_.find(id);
        if (it != watches_.end()) {
            // The pointer is cleared before the read, because scheduleConfirmation and refresh
            // take a set one to mean that a read is coming.
            g_source_unref(std::exchange(it->second.recheck, nullptr));
            recheck(id);
        }
    });
}

}  // namespace wl::desktop::a11y
