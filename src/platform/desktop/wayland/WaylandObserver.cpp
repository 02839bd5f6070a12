/*
 * Connects one process's close buttons to a callback: addNotification enters a button in the
 * shared registrations, deliver hands the notice on, and destruction withdraws the entries.
 */
#include "platform/desktop/wayland/WaylandObserver.h"

#include <utility>

#include "platform/desktop/wayland/WaylandElements.h"

namespace wl::desktop::wayland {

namespace {

class ObserverSource final : public platform::RunLoopSource {};

}  // namespace

WaylandObserver::WaylandObserver(platform::Pid pid, platform::ObserverCallback callback,
                                 std::weak_ptr<CloseRegistrations> registrations)
    : pid_(pid),
      callback_(callback),
      registrations_(std::move(registrations)),
      source_(std::make_shared<ObserverSource>()) {}

// Passes the raw pointer because shared_from_this no longer works during destruction. If the
// registrations are already gone, there is nothing to withdraw.
WaylandObserver::~WaylandObserver() {
    if (const auto registrations = registrations_.lock()) {
        registrations->removeAllOf(this);
    }
}

platform::AXError WaylandObserver::addNotification(const platform::ElementRef& element,
                                                   std::string_view notification, void* context) {
    const auto* button = dynamic_cast<const CloseButtonElement*>(element.get());
    const auto registrations = registrations_.lock();
    // Refuses a button of another process, and a window no longer live, whose going could not be
    // reported any more.
    if (notification != platform::kAXValueChanged || button == nullptr || button->pid != pid_ ||
        !registrations || !registrations->isLive(button->window)) {
        return platform::AXError::Failure;
    }
    // shared_from_this needs the observer to be owned by a shared_ptr, as createObserver makes it.
    registrations->add(button->window, shared_from_this(), element, context);
    return platform::AXError::Success;
}

void WaylandObserver::deliver(const platform::ElementRef& button, void* context) {
    // The callback may drop every observer, this one included; stay alive until it returns.
    const auto self = shared_from_this();
    callback_(*this, button, platform::kAXValueChanged, context);
}

}  // namespace wl::desktop::wayland
