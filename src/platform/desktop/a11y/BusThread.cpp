#include "platform/desktop/a11y/BusThread.h"

#include "platform/desktop/a11y/AtspiClient.h"

namespace wl::desktop::a11y {

BusThread::BusThread(std::function<std::unique_ptr<AtspiClient>()> makeClient)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    thread_ = std::thread(
        [this, makeClient = std::move(makeClient)]() mutable { run(std::move(makeClient)); });
}

BusThread::~BusThread() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void BusThread::run(std::function<std::unique_ptr<AtspiClient>()> makeClient) {
    g_main_context_push_thread_default(context_);
    std::unique_ptr<AtspiClient> client = makeClient();
    client_ = client.get();
    client->start();
    drain(this);  // what was handed over while the client was being made
    g_main_loop_run(loop_);
    // Cancelled calls still answer, on this context; the client must outlive them.
    client->stop();
    while (!client->isIdle()) {
        g_main_context_iteration(context_, TRUE);
    }
    client_ = nullptr;
    client.reset();
    // Let the connections' own last sources run before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
}

void BusThread::post(std::function<void(AtspiClient&)> work) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = queue_.empty();
        queue_.push_back(std::move(work));
    }
    if (first) {
        g_main_context_invoke(context_, &BusThread::drain, this);
    }
}

gboolean BusThread::drain(gpointer data) {
    auto* self = static_cast<BusThread*>(data);
    if (self->client_ == nullptr) {
        return G_SOURCE_REMOVE;  // not started yet: run() drains once the client is there
    }
    for (;;) {
        std::function<void(AtspiClient&)> work;
        {
            std::lock_guard lock(self->mutex_);
            if (self->queue_.empty()) {
                break;
            }
            work = std::move(self->queue_.front());
            self->queue_.pop_front();
        }
        work(*self->client_);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace wl::desktop::a11y
