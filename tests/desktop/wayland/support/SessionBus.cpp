/*
 * Wraps one private GDBus connection in blocking calls and waits with a deadline. Each
 * ExpectedSignal has a main context of its own, which runs only inside its waits and its
 * destructor; signals queue there in the meantime, and their callbacks run on the waiting thread.
 * waitUntil() joins the two halves: it subscribes, asks its condition, and asks again after each
 * signal. The waits for bus names are built on it.
 */
#include "support/SessionBus.h"

#include <gio/gio.h>

#include <stdexcept>

namespace wl::test {

namespace {

// Also limits driver methods that hold back their reply until something has happened: after 30 s
// call() throws.
constexpr int kCallTimeoutMs = 30000;

// Runs one turn of `context`, waiting for something to happen at most until the deadline.
void iterateUntil(GMainContext* context, const Deadline& deadline) {
    // Without this source a blocking turn would sleep for as long as no signal came. A turn can
    // also end for a signal that does not count, which is why the callers loop.
    GSource* timeout = g_timeout_source_new(static_cast<guint>(deadline.remainingMs()));
    g_source_set_callback(
        timeout, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timeout, context);
    g_main_context_iteration(context, TRUE);
    // When a signal ended the turn, the timer is still attached and would wake a later turn; when
    // the timer fired, it is already gone and this does nothing.
    g_source_destroy(timeout);
    g_source_unref(timeout);
}

}  // namespace

ExpectedSignal::ExpectedSignal(GDBusConnection* connection, const std::string& interface,
                               const std::string& member, std::function<bool(GVariant*)> matches)
    : connection_(connection), context_(g_main_context_new()), matches_(std::move(matches)) {
    // GDBus delivers a subscription's signals to the context that is the thread's default at the
    // time of subscribing. Without the push they would go to one that the waits here never run.
    g_main_context_push_thread_default(context_);
    subscription_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, interface.c_str(), member.c_str(), nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer self) {
            auto& expected = *static_cast<ExpectedSignal*>(self);
            if (expected.matches_ && !expected.matches_(parameters)) {
                return;
            }
            ++expected.received_;
            // Only the first match is kept, with a reference of its own because the callback
            // merely borrows the parameters. Later matches just raise the count.
            if (expected.parameters_ == nullptr) {
                expected.parameters_ = g_variant_ref(parameters);
            }
        },
        this, nullptr);
    g_main_context_pop_thread_default(context_);
}

ExpectedSignal::~ExpectedSignal() {
    g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    // Works off what is already queued, without blocking, so that nothing meant for this object
    // stays behind in its context.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
    if (parameters_ != nullptr) {
        g_variant_unref(parameters_);
    }
}

bool ExpectedSignal::wait(const Deadline& deadline) {
    while (received_ == 0 && !deadline.passed()) {
        iterateUntil(context_, deadline);
    }
    return received_ > 0;
}

bool ExpectedSignal::waitForAnother(const Deadline& deadline) {
    // The count covers handled signals only, so one that is queued but not yet handled still
    // counts as another. Several handled in one turn satisfy a single wait: going from 2 to 4
    // returns true once, and the next wait needs a fifth.
    const unsigned before = received_;
    while (received_ == before && !deadline.passed()) {
        iterateUntil(context_, deadline);
    }
    return received_ > before;
}

std::unique_ptr<ExpectedSignal> SessionBus::expectSignal(const std::string& interface,
                                                         const std::string& member,
                                                         std::function<bool(GVariant*)> matches) {
    // The signal object takes no reference to the connection, so it must be destroyed before this
    // SessionBus.
    return std::make_unique<ExpectedSignal>(connection_, interface, member, std::move(matches));
}

SessionBus::SessionBus(const std::string& address) {
    GError* error = nullptr;
    // The message bus flag makes GDBus say Hello to the daemon, which assigns the unique name that
    // calls and signals need.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot connect to the session bus: " + message);
    }
}

SessionBus::~SessionBus() {
    if (connection_ != nullptr) {
        // Closing also makes the daemon drop names taken with ownName().
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

GVariant* SessionBus::call(const std::string& destination, const std::string& path,
                           const std::string& interface, const std::string& method,
                           GVariant* parameters) {
    GError* error = nullptr;
    // Blocks the thread without running any ExpectedSignal's context, so signals arriving
    // meanwhile stay queued for their waits. No reply type is given, so each caller must unpack
    // with the format that fits its method.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(),
        parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(method + " failed: " + message);
    }
    return reply;
}

bool SessionBus::hasOwner(const std::string& name) {
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", g_variant_new("(s)", name.c_str()));
    // g_variant_get writes a gboolean, which is an int; a C++ bool would be too small for it.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

bool SessionBus::waitForName(const std::string& name, const Deadline& deadline) {
    return waitUntil([&] { return hasOwner(name); }, "org.freedesktop.DBus", "NameOwnerChanged",
                     deadline);
}

bool SessionBus::waitForNameGone(const std::string& name, const Deadline& deadline) {
    return waitUntil([&] { return !hasOwner(name); }, "org.freedesktop.DBus", "NameOwnerChanged",
                     deadline);
}

bool SessionBus::waitUntil(const std::function<bool()>& satisfied, const std::string& interface,
                           const std::string& member, const Deadline& deadline) {
    // Listening before asking: nothing can slip between.
    ExpectedSignal signal(connection_, interface, member);
    while (!satisfied()) {
        if (!signal.waitForAnother(deadline)) {
            // Asks once more at the deadline, so a change that has happened counts even if its
            // signal was not handled in time.
            return satisfied();
        }
    }
    return true;
}

bool SessionBus::ownName(const std::string& name) {
    // Without flags the daemon queues this connection when someone else owns the name. It then
    // answers 2 and this returns false, yet the name can still come to us later; releaseName()
    // also leaves the queue.
    GVariant* reply =
        call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
             g_variant_new("(su)", name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE));
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
}

void SessionBus::releaseName(const std::string& name) {
    g_variant_unref(call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ReleaseName", g_variant_new("(s)", name.c_str())));
}

}  // namespace wl::test
