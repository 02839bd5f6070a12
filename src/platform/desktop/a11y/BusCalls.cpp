/*
 * Carries each asynchronous D-Bus call's reply handler through GIO's C callback in a heap record,
 * which the callback frees, and counts the calls still unanswered.
 */
#include "platform/desktop/a11y/BusCalls.h"

#include <memory>

namespace wl::desktop::a11y {

struct BusCalls::Pending {
    // Not owned: the BusCalls must outlive every call it has made, cancelled ones included, since
    // finished() writes to its counter.
    BusCalls* calls;
    Reply reply;
};

BusCalls::BusCalls(GDBusConnection* connection, GCancellable* cancellable, int timeoutMs)
    : connection_(connection), cancellable_(cancellable), timeoutMs_(timeoutMs) {}

void BusCalls::call(const std::string& destination, const std::string& path, const char* interface,
                    const char* method, GVariant* parameters, const char* replyType, Reply reply,
                    AutoStart autoStart) {
    ++outstanding_;
    auto* pending = new Pending{this, std::move(reply)};
    g_dbus_connection_call(
        connection_, destination.c_str(), path.c_str(), interface, method, parameters,
        G_VARIANT_TYPE(replyType),
        autoStart == AutoStart::Yes ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START,
        timeoutMs_, cancellable_, &BusCalls::finished, pending);
}

void BusCalls::finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // Lowered before the handler runs, so a handler that checks outstanding() no longer counts its
    // own call.
    --pending->calls->outstanding_;
    // The handler only borrows both pointers; to keep the value longer it must take its own
    // reference.
    pending->reply(value, error);
    if (value != nullptr) {
        g_variant_unref(value);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
}

}  // namespace wl::desktop::a11y
