#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Pid.h"
#include "platform/desktop/wayland/ShellEvents.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GObject GObject;
typedef struct _GVariant GVariant;
typedef char gchar;
typedef void* gpointer;

namespace wl::desktop::wayland {

// Wickerlane's end of dev.wickerlane.WindowWatcher1 on the session bus. It follows the extension's
// bus name; whenever a program takes that name, it believes it only if the program is the
// compositor itself (the process serving the Wayland display), then subscribes and hands the
// snapshot and every later signal to `events`. Signals come to Wickerlane alone, from that owner
// alone. The first connection is made at construction, so that the answer to "can Wickerlane
// watch?" is right from the start; later ones as the name changes hands. Everything happens on
// the main thread's GLib main context, which Qt's event loop runs.
class WindowWatcherClient {
public:
    enum class Status {
        Connecting,        // the extension's name is owned; checking it and subscribing
        NoSessionBus,      // there is no session bus to reach the Shell through
        ExtensionMissing,  // nobody owns the extension's name
        NotTheCompositor,  // the name's owner is some other program: ignored
        OtherRevision,     // the extension speaks another revision of the interface
        Connected,
    };

    WindowWatcherClient(ShellEvents& events, platform::Pid compositorPid);
    ~WindowWatcherClient();
    WindowWatcherClient(const WindowWatcherClient&) = delete;
    WindowWatcherClient& operator=(const WindowWatcherClient&) = delete;

    Status status() const { return status_; }

    // Shows Wickerlane's icon in the top bar with this picture (PNG data), now or as soon as the
    // extension is connected, and again whenever it comes back.
    void setStatusIcon(std::vector<std::uint8_t> png);
    // The revision the extension spoke, when it was another one.
    std::uint32_t otherRevision() const { return otherRevision_; }

private:
    static void nameAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                             gpointer self);
    static void nameVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void ownerPidKnown(GObject* bus, GAsyncResult* result, gpointer self);
    static void subscribed(GObject* bus, GAsyncResult* result, gpointer self);
    static void signalReceived(GDBusConnection* bus, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* signal, GVariant* parameters,
                               gpointer self);

    void connectNow();
    void checkOwner(const std::string& owner);
    // Whether the answer to GetConnectionUnixProcessID names the compositor.
    bool isCompositor(GVariant* pidReply) const;
    void subscribeSignals();
    void subscribe();
    void accept(GVariant* subscription);
    void sendStatusIcon();
    void dispatch(const gchar* signal, GVariant* parameters);
    // Forgets the current owner: calls in flight come back cancelled, its signals stop.
    void forgetOwner();

    ShellEvents& events_;
    platform::Pid compositorPid_;
    Status status_ = Status::Connecting;
    std::uint32_t otherRevision_ = 0;
    GDBusConnection* bus_ = nullptr;
    unsigned nameWatch_ = 0;
    unsigned signalSubscription_ = 0;
    GCancellable* calls_ = nullptr;
    std::string owner_;
    std::optional<std::vector<std::uint8_t>> statusIcon_;
};

}  // namespace wl::desktop::wayland
