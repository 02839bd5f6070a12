/*
 * Ties one process's callback to the shared CloseNotifications. addNotification() checks an
 * element and registers its window instance there together with the evidence that will count as a
 * close; deliver() then passes a notification on to the callback. The observer remembers its
 * instances so that its destructor can withdraw them.
 */
#include "platform/desktop/x11/X11Observer.h"

#include <utility>

#include "platform/desktop/x11/X11Elements.h"

namespace wl::desktop::x11 {

namespace {

// Carries no work of its own; it gives runLoopSource() an object to return.
class ObserverSource final : public platform::RunLoopSource {};

// A notification on a window element stands for the button its frame draws.
CloseEvidence evidenceFor(const platform::Element& element) {
    const auto* button = dynamic_cast<const CloseButtonElement*>(&element);
    return button != nullptr && button->drawer == CloseButtonDrawer::Client
               ? CloseEvidence::WindowGone
               : CloseEvidence::WindowManagerRequest;
}

const WindowInstance* windowOf(const platform::Element& element) {
    if (const auto* button = dynamic_cast<const CloseButtonElement*>(&element)) {
        return &button->window;
    }
    if (const auto* window = dynamic_cast<const WindowElement*>(&element)) {
        return &window->window;
    }
    // An application element ends up here, and addNotification() refuses it.
    return nullptr;
}

}  // namespace

X11Observer::X11Observer(platform::Pid pid, platform::ObserverCallback callback,
                         std::weak_ptr<CloseNotifications> notifications)
    : pid_(pid),
      callback_(callback),
      notifications_(std::move(notifications)),
      source_(std::make_shared<ObserverSource>()) {}

X11Observer::~X11Observer() {
    if (const auto notifications = notifications_.lock()) {
        // Goes by the raw pointer because shared_from_this() no longer works during destruction.
        // If the lock fails, the registrations went with their owner.
        notifications->removeAllOf(this, windowInstances_);
    }
}

platform::AXError X11Observer::addNotification(const platform::ElementRef& element,
                                               std::string_view notification, void* context) {
    const WindowInstance* window = element ? windowOf(*element) : nullptr;
    const auto notifications = notifications_.lock();
    // The null checks stand before the dereferences they protect. A window that has already gone
    // is refused too.
    if (notification != platform::kAXValueChanged || window == nullptr || window->pid != pid_ ||
        !notifications || !notifications->isLive(window->instance)) {
        return platform::AXError::Failure;
    }
    // shared_from_this() requires the observer to be owned by a shared_ptr, as createObserver()
    // arranges.
    notifications->add(window->instance, shared_from_this(), element, context,
                       evidenceFor(*element));
    windowInstances_.push_back(window->instance);
    return platform::AXError::Success;
}

void X11Observer::deliver(const platform::ElementRef& button, void* context) {
    // The callback may drop every observer, this one included; stay alive until it returns.
    const auto self = shared_from_this();
    callback_(*this, button, platform::kAXValueChanged, context);
}

}  // namespace wl::desktop::x11
