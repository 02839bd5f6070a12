/*
 * Follows the owner of one bus name and turns its signals into ShellEvents calls once that owner
 * proves to be the compositor. Construction does the check and the subscription with blocking
 * calls in connectNow; later owners go through the asynchronous chain checkOwner, ownerPidKnown,
 * subscribe, subscribed. Both paths end in accept, which alone sets Connected. status_ gates
 * signals, icon updates and disconnected(), while owner_, calls_ and signalSubscription_ belong to
 * the current owner and are dropped together by forgetOwner. The GLib callbacks get the client as
 * a raw pointer, so the destructor must withdraw them.
 */
#include "platform/desktop/wayland/WindowWatcherClient.h"

#include <gio/gio.h>

#include <cstring>

namespace wl::desktop::wayland {

namespace {

// Replies from the Shell come at once; this only keeps a wedged Shell from holding a call forever.
constexpr int kCallTimeoutMs = 5000;

bool wasCancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

WindowWatcherClient::WindowWatcherClient(ShellEvents& events, platform::Pid compositorPid)
    : events_(events), compositorPid_(compositorPid) {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
        g_clear_error(&error);
        status_ = Status::NoSessionBus;
        return;
    }
    // Settles the status before the constructor returns, and may call events_.connected on the
    // way, so the receiver must be ready to take events before the client is built.
    connectNow();
    nameWatch_ = g_bus_watch_name_on_connection(
        bus_, kWatcherBusName, G_BUS_NAME_WATCHER_FLAGS_NONE, &WindowWatcherClient::nameAppeared,
        &WindowWatcherClient::nameVanished, this, nullptr);
}

WindowWatcherClient::~WindowWatcherClient() {
    if (bus_ == nullptr) {
        return;
    }
    g_bus_unwatch_name(nameWatch_);
    if (status_ == Status::Connected) {
        // The extension also notices when Wickerlane leaves the bus; this only says it sooner.
        g_dbus_connection_call(bus_, owner_.c_str(), kWatcherObjectPath, kWatcherInterface,
                               "Unsubscribe", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                               kCallTimeoutMs, nullptr, nullptr, nullptr);
    }
    // Comes after Unsubscribe, which still needs owner_; this also cancels a check or subscription
    // in flight.
    forgetOwner();
    g_object_unref(bus_);
}

void WindowWatcherClient::nameAppeared(GDBusConnection*, const gchar*, const gchar* owner,
                                       gpointer self) {
    auto& client = *static_cast<WindowWatcherClient*>(self);
    // The first report of the watch names the owner connectNow already dealt with.
    if (client.owner_ != owner) {
        // An empty owner_, left by a failed lookup or a vanished name, differs from every bus
        // name, so a newcomer is checked here.
        client.checkOwner(owner);
    }
}

void WindowWatcherClient::nameVanished(GDBusConnection*, const gchar*, gpointer self) {
    auto& client = *static_cast<WindowWatcherClient*>(self);
    // Read before the status is overwritten: disconnected() answers an earlier connected() and is
    // not sent for an owner that never got that far.
    const bool wasConnected = client.status_ == Status::Connected;
    client.forgetOwner();
    client.status_ = Status::ExtensionMissing;
    if (wasConnected) {
        client.events_.disconnected();
    }
}

// Blocking twin of checkOwner: asks the bus for the owner, asks for that owner's pid, then
// subscribes. Each call may wait up to kCallTimeoutMs, so the three together can hold the thread
// for about 15 seconds.
void WindowWatcherClient::connectNow() {
    GVariant* ownerReply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kWatcherBusName), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (ownerReply == nullptr) {
        status_ = Status::ExtensionMissing;
        return;
    }
    const gchar* owner = nullptr;
    g_variant_get(ownerReply, "(&s)", &owner);
    // The &s format borrows from the reply, so the name is copied before the unref. It is the
    // owner's unique name; later calls and the signal match use it, so a program that takes over
    // the well-known name is not mistaken for this owner.
    owner_ = owner;
    g_variant_unref(ownerReply);
    GVariant* pidReply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", owner_.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    const bool fromCompositor = pidReply != nullptr && isCompositor(pidReply);
    if (pidReply != nullptr) {
        g_variant_unref(pidReply);
    }
    if (!fromCompositor) {
        // owner_ stays set, so the watch's first report of the same program does not start a
        // second check.
        status_ = Status::NotTheCompositor;
        return;
    }
    subscribeSignals();
    GVariant* subscription = g_dbus_connection_call_sync(
        bus_, owner_.c_str(), kWatcherObjectPath, kWatcherInterface, "Subscribe", nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    accept(subscription);
    if (subscription != nullptr) {
        g_variant_unref(subscription);
    }
}

// A compositor pid that is unknown (0) or negative matches nobody; without the first test, -1
// would be cast to 4294967295 and compared as if it were a pid.
bool WindowWatcherClient::isCompositor(GVariant* pidReply) const {
    guint32 pid = 0;
    g_variant_get(pidReply, "(u)", &pid);
    return compositorPid_ > 0 && pid == static_cast<guint32>(compositorPid_);
}

// Starts over with a new owner. The argument must not refer to owner_, because forgetOwner clears
// that string before it is assigned again.
void WindowWatcherClient::checkOwner(const std::string& owner) {
    const bool wasConnected = status_ == Status::Connected;
    forgetOwner();
    if (wasConnected) {
        events_.disconnected();
    }
    status_ = Status::Connecting;
    owner_ = owner;
    // One cancellable per owner covers the pid question and the Subscribe call, so cancelling it
    // stops whichever is in flight.
    calls_ = g_cancellable_new();
    // Anyone on the session bus may take a name; only the compositor sees windows and presses,
    // and only the pids it reports cannot be forged. Believe the owner only if it is the
    // compositor.
    g_dbus_connection_call(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", owner.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, calls_, &WindowWatcherClient::ownerPidKnown, this);
}

void WindowWatcherClient::ownerPidKnown(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply == nullptr) {
        // Cancelled: the owner changed or the client is gone; `self` may not exist any more.
        if (!wasCancelled(error)) {
            static_cast<WindowWatcherClient*>(self)->status_ = Status::NotTheCompositor;
        }
        g_error_free(error);
        return;
    }
    auto& client = *static_cast<WindowWatcherClient*>(self);
    const bool fromCompositor = client.isCompositor(reply);
    g_variant_unref(reply);
    if (!fromCompositor) {
        client.status_ = Status::NotTheCompositor;
        return;
    }
    client.subscribe();
}

void WindowWatcherClient::subscribeSignals() {
    // Before subscribing, so that no signal sent after the subscription's answer is missed.
    signalSubscription_ = g_dbus_connection_signal_subscribe(
        bus_, owner_.c_str(), kWatcherInterface, nullptr, kWatcherObjectPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &WindowWatcherClient::signalReceived, this, nullptr);
}

void WindowWatcherClient::subscribe() {
    subscribeSignals();
    g_dbus_connection_call(bus_, owner_.c_str(), kWatcherObjectPath, kWatcherInterface, "Subscribe",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, calls_,
                           &WindowWatcherClient::subscribed, this);
}

void WindowWatcherClient::subscribed(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply == nullptr && wasCancelled(error)) {
        g_error_free(error);
        return;
    }
    g_clear_error(&error);
    static_cast<WindowWatcherClient*>(self)->accept(reply);
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
}

void WindowWatcherClient::accept(GVariant* subscription) {
    // The revision comes first in every revision's answer. No answer at all: the owner does not
    // speak the interface, which no revision of the extension does.
    guint32 revision = 0;
    // Read apart from the snapshot, whose full type another revision need not share: an answer of
    // type (us) still yields its number.
    if (subscription != nullptr && g_variant_n_children(subscription) > 0) {
        GVariant* first = g_variant_get_child_value(subscription, 0);
        if (g_variant_is_of_type(first, G_VARIANT_TYPE_UINT32)) {
            revision = g_variant_get_uint32(first);
        }
        g_variant_unref(first);
    }
    const auto snapshot = subscription != nullptr ? snapshotFrom(subscription) : std::nullopt;
    // Both must hold. An answer without a leading uint32 is recorded as revision 0. The signal
    // subscription stays, but signalReceived drops what arrives while the status is not Connected.
    if (revision != kWatcherRevision || !snapshot) {
        otherRevision_ = revision;
        status_ = Status::OtherRevision;
        return;
    }
    status_ = Status::Connected;
    sendStatusIcon();
    events_.connected(*snapshot);
}

// Stores the picture first, so that without a connection accept sends it later; a picture already
// sent stays stored for the next owner.
void WindowWatcherClient::setStatusIcon(std::vector<std::uint8_t> png) {
    statusIcon_ = std::move(png);
    if (status_ == Status::Connected) {
        sendStatusIcon();
    }
}

void WindowWatcherClient::sendStatusIcon() {
    // Only a picture never set is skipped; an empty vector is still sent, as an empty array.
    if (!statusIcon_) {
        return;
    }
    GVariant* png = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, statusIcon_->data(),
                                              statusIcon_->size(), sizeof(std::uint8_t));
    // Nothing waits for the answer: a refused picture leaves the last one shown.
    g_dbus_connection_call(bus_, owner_.c_str(), kWatcherObjectPath, kWatcherInterface,
                           "SetStatusIcon", g_variant_new_tuple(&png, 1), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
}

void WindowWatcherClient::signalReceived(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar* signal, GVariant* parameters, gpointer self) {
    auto& client = *static_cast<WindowWatcherClient*>(self);
    // Signals that overtake the subscription's answer describe what the snapshot already holds.
    if (client.status_ == Status::Connected) {
        client.dispatch(signal, parameters);
    }
}

// Runs only while Connected. A known signal whose parameters have the wrong type is dropped when
// its decoder returns nullopt, and an unknown name falls through, so neither reaches events_.
void WindowWatcherClient::dispatch(const gchar* signal, GVariant* parameters) {
    const auto is = [signal](const char* name) { return std::strcmp(signal, name) == 0; };
    if (is("LeftPress")) {
        if (const auto press = leftPressFrom(parameters)) {
            events_.leftPressed(*press);
        }
    } else if (is("LeftRelease")) {
        if (const auto release = leftReleaseFrom(parameters)) {
            events_.leftReleased(*release);
        }
    } else if (is("WindowChanged")) {
        if (const auto window = changedWindowFrom(parameters)) {
            events_.windowChanged(*window);
        }
    } else if (is("WindowClosing")) {
        if (const auto closing = windowClosingFrom(parameters)) {
            events_.windowClosing(*closing);
        }
    } else if (is("FocusWindowChanged")) {
        if (const auto window = focusWindowFrom(parameters)) {
            events_.focusChanged(*window);
        }
    } else if (is("DesktopSizeChanged")) {
        if (const auto size = desktopSizeFrom(parameters)) {
            events_.desktopSizeChanged(*size);
        }
    } else if (is("StatusIconActivated")) {
        if (const auto origin = menuOriginFrom(parameters)) {
            events_.statusIconActivated(*origin);
        }
    } else if (is("StatusIconApproached")) {
        events_.statusIconApproached();
    }
}

// Resets each handle it releases, so calling it again does nothing more. status_ is left to the
// caller to set.
void WindowWatcherClient::forgetOwner() {
    if (signalSubscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_, signalSubscription_);
        signalSubscription_ = 0;
    }
    if (calls_ != nullptr) {
        g_cancellable_cancel(calls_);
        // Calls in flight hold their own reference; their callbacks still run later, with a
        // cancelled error.
        g_object_unref(calls_);
        calls_ = nullptr;
    }
    owner_.clear();
}

}  // namespace wl::desktop::wayland
