/*
 * Answers accessibility calls from the state of a simulated world. Elements name their target by
 * kind, pid and window id and are looked up again when used, so one may be held after its window
 * has gone. A failure injected for a pid and a kind of call takes the place of the normal answer.
 * Value changes reach observers through the run loop: an observer must be created, given a
 * registration and added to the loop as a source before its callback is run.
 */
#include "platform/sim/SimAccessibility.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>

namespace wl::sim::detail {

using platform::AttributeValue;
using platform::AXError;
using platform::AXValue;
using platform::AXValueType;

namespace {

// Null for a null element as well as for one of another class; callers answer both with a failure.
const SimElement* simElement(const platform::ElementRef& element) {
    return dynamic_cast<const SimElement*>(element.get());
}

AXValue pointValue(Point point) {
    return AXValue{AXValueType::Point, point, {}};
}
AXValue sizeValue(Size size) {
    return AXValue{AXValueType::Size, {}, size};
}

// Applies an injected failure to a typed read: an error, success with nothing, or a value of the
// other type.
AXError readTyped(std::optional<FailureKind> failure, const AXValue& value,
                  const AXValue& wrongTyped, AttributeValue& out) {
    if (!failure) {
        out = value;
        return AXError::Success;
    }
    switch (*failure) {
        case FailureKind::Error:
            return AXError::Failure;
        case FailureKind::NoValue:
            // `out` stays as it was: copyAttributeValue() has reset it, so the caller sees success
            // without a value.
            return AXError::Success;
        case FailureKind::WrongType:
            out = wrongTyped;
            return AXError::Success;
    }
    return AXError::Failure;
}

}  // namespace

AXError SimObserver::addNotification(const platform::ElementRef& element,
                                     std::string_view notification, void* context) {
    const SimElement* target = simElement(element);
    // The liveness test has to come first, because `service_` does not keep the service alive and
    // the later tests call it.
    if (!serviceAlive_.lock() || !target || notification != platform::kAXValueChanged ||
        !service_->exists(*target) || service_->failure(pid, AXCall::AddNotification)) {
        return AXError::Failure;
    }
    // The pointer shares ownership with `element`, so the registration keeps the element alive.
    // Registering the same element twice gives two callbacks for each change.
    registrations.push_back({std::shared_ptr<const SimElement>(element, target), context});
    return AXError::Success;
}

SimObserver::~SimObserver() {
    // An observer may outlive its service, and then there is no list left to leave.
    if (serviceAlive_.lock()) {
        service_->forgetObserver(order_);
    }
}

bool SimAccessibility::answerTrustQuery() {
    ++trustQueries_;
    // The query that brings the count to zero already gets the new answer: after
    // setTrustedAfterQueries(true, 2) the first query gives the old value and the second gives
    // true.
    if (pendingTrust_ && --pendingTrust_->queriesLeft <= 0) {
        trusted_ = pendingTrust_->trusted;
        pendingTrust_.reset();
    }
    return trusted_;
}

bool SimAccessibility::isProcessTrusted() {
    return answerTrustQuery();
}

// Asking for the prompt is only counted and grants nothing by itself; the call still counts as a
// query towards a pending change.
bool SimAccessibility::isProcessTrustedWithOptions(platform::TrustPrompt prompt) {
    if (prompt == platform::TrustPrompt::ShowPrompt) {
        ++trustPrompts_;
    }
    return answerTrustQuery();
}

void SimAccessibility::setTrusted(bool trusted) {
    trusted_ = trusted;
    // A change still pending is dropped, or a later query would override the value set here.
    pendingTrust_.reset();
}

void SimAccessibility::setTrustedAfterQueries(bool trusted, int queries) {
    if (queries <= 0) {
        setTrusted(trusted);
        return;
    }
    // Replaces a change already pending; `trusted_` keeps its value until the count runs out.
    pendingTrust_ = PendingTrust{trusted, queries};
}

// Made for any pid, running or not: the calls that need the process check for it themselves.
platform::ElementRef SimAccessibility::createApplicationElement(Pid pid) {
    return std::make_shared<SimElement>(SimElement::Kind::Application, pid, 0);
}

bool SimAccessibility::exists(const SimElement& element) const {
    if (element.kind == SimElement::Kind::Application) {
        return world_.isRunning(element.pid);
    }
    // A close button has no entry of its own: it exists as long as its window does.
    return world_.window(element.window) != nullptr;
}

AXError SimAccessibility::copyAttributeValues(const platform::ElementRef& element,
                                              std::string_view attribute, std::int64_t index,
                                              std::int64_t maxCount,
                                              std::vector<platform::ElementRef>& out) {
    const SimElement* app = simElement(element);
    if (!app || app->kind != SimElement::Kind::Application || attribute != platform::kAXWindows ||
        !world_.isRunning(app->pid) || index < 0 || maxCount < 0) {
        return AXError::Failure;
    }
    // Asked before the range check, so an injected error shows even for an index past the end.
    if (auto failure = world_.failure(app->pid, AXCall::Windows)) {
        // A list has no wrong type to give; both other kinds read as an empty success.
        return *failure == FailureKind::Error ? AXError::Failure : AXError::Success;
    }
    const std::set<WindowId>& owned = world_.windowsOf(app->pid);
    // Past the end is an empty success, not a failure, so a caller reading in portions can stop at
    // the first empty one.
    if (index >= static_cast<std::int64_t>(owned.size())) {
        return AXError::Success;
    }
    // With three windows, index 1 and maxCount 5 give the second and the third. They are appended:
    // what `out` already held stays.
    auto id = std::next(owned.begin(), static_cast<std::ptrdiff_t>(index));
    for (std::int64_t taken = 0; id != owned.end() && taken < maxCount; ++id, ++taken) {
        out.push_back(world_.window(*id)->element);
    }
    return AXError::Success;
}

AXError SimAccessibility::copyAttributeValue(const platform::ElementRef& element,
                                             std::string_view attribute, AttributeValue& out) {
    // Reset first, so that neither a failure nor a success without a value leaves an earlier value
    // behind.
    out = std::monostate{};
    const SimElement* target = simElement(element);
    // Applications have no single attributes here; their windows are read through
    // copyAttributeValues().
    if (!target || target->kind == SimElement::Kind::Application) {
        return AXError::Failure;
    }
    const SimWindow* window = world_.window(target->window);
    if (!window) {
        return AXError::Failure;
    }
    return target->kind == SimElement::Kind::Window ? readWindowAttribute(*window, attribute, out)
                                                    : readButtonAttribute(*window, attribute, out);
}

AXError SimAccessibility::readWindowAttribute(const SimWindow& window, std::string_view attribute,
                                              AttributeValue& out) const {
    if (attribute == platform::kAXCloseButton) {
        auto failure = world_.failure(window.pid, AXCall::CloseButton);
        if (failure) {
            // An element read has no wrong type to give: it gives nothing.
            return *failure == FailureKind::Error ? AXError::Failure : AXError::Success;
        }
        out = platform::ElementRef(window.button);
        return AXError::Success;
    }
    if (attribute == platform::kAXSize) {
        return readTyped(world_.failure(window.pid, AXCall::WindowSize), sizeValue(window.size),
                         pointValue({}), out);
    }
    return AXError::Failure;
}

AXError SimAccessibility::readButtonAttribute(const SimWindow& window, std::string_view attribute,
                                              AttributeValue& out) const {
    if (attribute == platform::kAXPosition) {
        // Under WrongType the two button reads trade values: the position read gives the size, and
        // the size read below gives the position.
        return readTyped(world_.failure(window.pid, AXCall::Position),
                         pointValue(window.closeButton.origin), sizeValue(window.closeButton.size),
                         out);
    }
    if (attribute == platform::kAXSize) {
        return readTyped(world_.failure(window.pid, AXCall::ButtonSize),
                         sizeValue(window.closeButton.size), pointValue(window.closeButton.origin),
                         out);
    }
    return AXError::Failure;
}

AXError SimAccessibility::getPid(const platform::ElementRef& element, Pid& pid) {
    const SimElement* target = simElement(element);
    if (!target) {
        return AXError::Failure;
    }
    // An application element knows its pid even when the process is gone; a window or button
    // that has gone is unknown.
    if (target->kind != SimElement::Kind::Application && !exists(*target)) {
        return AXError::Failure;
    }
    pid = target->pid;
    return AXError::Success;
}

AXError SimAccessibility::createObserver(Pid pid, platform::ObserverCallback callback,
                                         std::shared_ptr<platform::Observer>& out) {
    // Cleared first, so a failed call does not leave the caller with an earlier observer.
    out = nullptr;
    if (!world_.isRunning(pid) || !callback || world_.failure(pid, AXCall::CreateObserver)) {
        return AXError::Failure;
    }
    std::uint64_t order = nextObserverOrder_++;
    // `alive_` lets the observer find out later whether this service still exists; `order` is the
    // key under which its destructor removes it from `observers_`.
    auto observer = std::make_shared<SimObserver>(pid, callback, this, alive_, order);
    // Looked up through weak pointers later, so the list does not keep an observer alive; that is
    // up to whoever holds `out`.
    observers_.emplace(order, observer);
    out = observer;
    return AXError::Success;
}

void SimAccessibility::forgetObserver(std::uint64_t order) {
    observers_.erase(order);
}

// The strong pointers keep the observers alive while the caller walks the result, so no destructor
// changes `observers_` or frees a registration during the walk.
std::vector<std::shared_ptr<SimObserver>> SimAccessibility::liveObservers() const {
    std::vector<std::shared_ptr<SimObserver>> live;
    for (const auto& [order, weak] : observers_) {
        if (auto observer = weak.lock()) {
            live.push_back(std::move(observer));
        }
    }
    return live;
}

void SimAccessibility::closeButtonValueChanged(WindowId window) {
    for (const auto& observer : liveObservers()) {
        for (const auto& registration : observer->registrations) {
            if (registration.element->kind != SimElement::Kind::CloseButton ||
                registration.element->window != window) {
                continue;
            }
            // Weak, so that queued work does not prolong an observer's life. The registration is
            // copied into the work and keeps its element alive until then.
            std::weak_ptr<SimObserver> weak = observer;
            runLoop_.dispatchAsync([this, weak, registration] {
                // Held for the whole callback: the core may drop every observer from inside it.
                std::shared_ptr<SimObserver> held = weak.lock();
                // Tested when the work runs, not when it is queued: an observer dropped or taken
                // off the run loop in the meantime gets no callback.
                if (!held || !runLoop_.hasSource(held->runLoopSource().get())) {
                    return;
                }
                held->callback(*held, registration.element, platform::kAXValueChanged,
                               registration.context);
            });
        }
    }
}

// Counts observers that have a registration, not the registrations themselves: one observer with
// three of them counts once.
std::size_t SimAccessibility::registeredNotificationCount() const {
    auto live = liveObservers();
    return static_cast<std::size_t>(std::count_if(
        live.begin(), live.end(), [](const auto& o) { return !o->registrations.empty(); }));
}

}  // namespace wl::sim::detail
