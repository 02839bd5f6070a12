#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace wl::desktop::a11y {

// Asynchronous method calls on one D-Bus connection, each with a time limit, answered on the
// thread-default main context of the thread that made them. Nothing here ever waits: a peer that
// does not answer costs its own call's time limit and nothing else.
class BusCalls {
public:
    // `reply` is null when the call failed, timed out or was cancelled; `error` then says why.
    using Reply = std::function<void(GVariant* reply, const GError* error)>;

    BusCalls(GDBusConnection* connection, GCancellable* cancellable, int timeoutMs);
    BusCalls(const BusCalls&) = delete;
    BusCalls& operator=(const BusCalls&) = delete;

    // Whether a call may have the bus start the service it names (the accessibility bus and its
    // registry are started that way); applications are never started by a call.
    enum class AutoStart { No, Yes };

    // Calls `method` of `interface` on `path` at `destination`. `parameters` may be null or a
    // floating tuple (it is consumed); the reply must be of `replyType`.
    void call(const std::string& destination, const std::string& path, const char* interface,
              const char* method, GVariant* parameters, const char* replyType, Reply reply,
              AutoStart autoStart = AutoStart::No);

    // Calls still waiting for their answer (or for their cancellation to be delivered).
    int outstanding() const { return outstanding_; }
    GDBusConnection* connection() const { return connection_; }

private:
    struct Pending;
    static void finished(GObject* source, GAsyncResult* result, gpointer data);

    GDBusConnection* connection_;
    GCancellable* cancellable_;
    int timeoutMs_;
    int outstanding_ = 0;
};

// Frees a GVariant when it goes out of scope.
struct VariantRef {
    GVariant* value = nullptr;
    explicit VariantRef(GVariant* v) : value(v) {}
    VariantRef(const VariantRef&) = delete;
    VariantRef& operator=(const VariantRef&) = delete;
    ~VariantRef() {
        if (value != nullptr) {
            g_variant_unref(value);
        }
    }
};

}  // namespace wl::desktop::a11y
