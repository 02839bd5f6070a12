#pragma once

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace wl::desktop::a11y {

class AtspiClient;

// The thread the accessibility bus is spoken on: a GLib main loop on a main context of its own,
// which answers the client's calls and signals. Work is handed over in order.
class BusThread {
public:
    // `makeClient` runs on the new thread (its context is then thread-default there).
    explicit BusThread(std::function<std::unique_ptr<AtspiClient>()> makeClient);
    // Stops the client, lets its cancelled calls come back, and joins.
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    // Runs `work` with the client on the bus thread, after everything handed over before.
    void post(std::function<void(AtspiClient&)> work);

private:
    void run(std::function<std::unique_ptr<AtspiClient>()> makeClient);
    static gboolean drain(gpointer self);

    GMainContext* context_;
    GMainLoop* loop_;
    std::mutex mutex_;
    std::deque<std::function<void(AtspiClient&)>> queue_;
    AtspiClient* client_ = nullptr;  // on the bus thread only
    std::thread thread_;
};

}  // namespace wl::desktop::a11y
