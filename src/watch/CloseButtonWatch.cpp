#include "watch/CloseButtonWatch.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "core/Diagnostics.h"
#include "watch/DisplayName.h"

namespace wl::watch {

namespace {

using platform::AXError;
using platform::ElementRef;

constexpr std::string_view kOwnName = "Wickerlane";
// Every notification a close button is registered for, in registration order.
constexpr std::string_view kCloseButtonNotifications[] = {platform::kAXValueChanged};

constexpr std::string_view kAppNameKey = "appName";
constexpr std::string_view kStartKey = "startXY";
constexpr std::string_view kEndKey = "endXY";
constexpr std::string_view kPidKey = "pid";

std::string inQuotes(std::string_view name) {
    std::string quoted = "'";
    quoted += core::printableName(name);
    quoted += '\'';
    return quoted;
}

ElementRef readElement(platform::Accessibility& ax, const ElementRef& from,
                       std::string_view attribute) {
    platform::AttributeValue value;
    if (ax.copyAttributeValue(from, attribute, value) != AXError::Success) {
        return nullptr;
    }
    const auto* element = std::get_if<ElementRef>(&value);
    return element ? *element : nullptr;
}

// A typed value (a point or a size): present only when the read succeeded and held that type.
template <typename T>
std::optional<T> readValue(platform::Accessibility& ax, const ElementRef& from,
                           std::string_view attribute) {
    platform::AttributeValue value;
    if (ax.copyAttributeValue(from, attribute, value) != AXError::Success) {
        return std::nullopt;
    }
    const auto* typed = std::get_if<platform::AXValue>(&value);
    T out{};
    if (typed == nullptr || !typed->get(out)) {
        return std::nullopt;
    }
    return out;
}

template <typename T>
const T* entry(const CloseButtonContext& context, std::string_view key) {
    const auto found = context.find(key);
    return found == context.end() ? nullptr : std::get_if<T>(&found->second);
}

// What the close-click handler needs, copied out of the context: the rebuild it ends with drops
// the registration that owns the context.
struct CloseClick {
    std::string appName;
    platform::Point start;
    platform::Point end;
    platform::Pid owner = 0;
};

std::optional<CloseClick> readContext(const CloseButtonContext& context) {
    const auto* appName = entry<std::string>(context, kAppNameKey);
    const auto* start = entry<platform::Point>(context, kStartKey);
    const auto* end = entry<platform::Point>(context, kEndKey);
    const auto* owner = entry<platform::Pid>(context, kPidKey);
    if (!appName || !start || !end || !owner) {
        return std::nullopt;
    }
    return CloseClick{*appName, *start, *end, *owner};
}

// Inclusive on every edge; any comparison with NaN fails, so a NaN click is never inside.
bool isInside(platform::Point click, platform::Point start, platform::Point end) {
    return start.x <= click.x && click.x <= end.x && click.y <= start.y && end.y <= click.y;
}

}  // namespace

CloseButtonWatch::CloseButtonWatch(std::vector<ObserverRegistration>& observers,
                                   const platform::Point& clickLocation,
                                   const platform::Size& screen, Controller& controller,
                                   platform::ObserverCallback buttonCallback,
                                   platform::Accessibility& accessibility,
                                   platform::Workspace& workspace, platform::RunLoop& runLoop,
                                   platform::Application& application, platform::Output& output)
    : observers_(observers),
      clickLocation_(clickLocation),
      screen_(screen),
      controller_(controller),
      buttonCallback_(buttonCallback),
      accessibility_(accessibility),
      workspace_(workspace),
      runLoop_(runLoop),
      application_(application),
      output_(output) {}

void CloseButtonWatch::monitorAllApps() {
    cleanupObservers();
    for (const auto& app : workspace_.runningApplications()) {
        observeApplicationWindows(app);
    }
}

void CloseButtonWatch::observeApplicationWindows(const platform::RunningApplicationRef& app) {
    const ElementRef element = accessibility_.createApplicationElement(app->processIdentifier());
    if (app->localizedName() == kOwnName) {
        writeLine("ERROR: Wickerlane app detected");
        return;
    }
    const std::string name = displayName(*app);
    observeAllWindows(element, name);
    controller_.updateIcon(name);
}

void CloseButtonWatch::observeAllWindows(const ElementRef& appElement, const std::string& appName) {
    std::vector<ElementRef> windows;
    const AXError error = accessibility_.copyAttributeValues(
        appElement, platform::kAXWindows, 0, std::numeric_limits<std::int64_t>::max(), windows);
    // Only an application's last window closes the application; with none or several there is
    // nothing to watch.
    if (error != AXError::Success || windows.size() != 1 || !windows.front()) {
        return;
    }
    observeButton(windows.front(), appName);
}

void CloseButtonWatch::observeButton(const ElementRef& window, const std::string& appName) {
    platform::Accessibility& ax = accessibility_;
    writeLine("DEBUG: Observing close button for app " + inQuotes(appName));

    const ElementRef closeButton = readElement(ax, window, platform::kAXCloseButton);
    if (!closeButton) {
        writeLine("WARNING: Could not find close button for app " + inQuotes(appName));
        return;
    }
    const auto position = readValue<platform::Point>(ax, closeButton, platform::kAXPosition);
    if (!position) {
        writeLine("WARNING: Failed to get position for close button");
        return;
    }
    const auto size = readValue<platform::Size>(ax, closeButton, platform::kAXSize);
    if (!size) {
        writeLine("WARNING: Failed to get size for close button");
        return;
    }
    // The window's size takes no part in the rectangle; a window that cannot report it is not
    // one to watch.
    if (!readValue<platform::Size>(ax, window, platform::kAXSize)) {
        writeLine("WARNING: Failed to get window size");
        return;
    }

    const double screenHeight = screen_.height;
    platform::Pid owner = 0;
    ax.getPid(window, owner);

    std::shared_ptr<platform::Observer> observer;
    if (ax.createObserver(owner, buttonCallback_, observer) != AXError::Success || !observer) {
        writeLine("CRITICAL: Could not create AXObserver for close button in app " +
                  inQuotes(appName));
        return;
    }

    // Clicks are reported bottom-left-origin: the top-left corner becomes startXY (smaller x,
    // larger y) and the bottom-right corner endXY.
    const platform::Point start = platform::flipVertically(*position, screenHeight);
    const platform::Point end{start.x + size->width, start.y - size->height};
    auto context = std::make_unique<CloseButtonContext>();
    context->emplace(kAppNameKey, appName);
    context->emplace(kStartKey, start);
    context->emplace(kEndKey, end);
    context->emplace(kPidKey, owner);

    for (const std::string_view notification : kCloseButtonNotifications) {
        if (observer->addNotification(closeButton, notification, context.get()) !=
            AXError::Success) {
            writeLine("WARNING: Failed to add notification '" + std::string(notification) +
                      "' for close button in app " + inQuotes(appName));
        }
    }
    runLoop_.addSource(observer->runLoopSource());
    observers_.push_back({std::move(observer), std::move(context)});
}

void CloseButtonWatch::cleanupObservers() {
    for (const ObserverRegistration& registration : observers_) {
        runLoop_.removeSource(registration.observer->runLoopSource());
    }
    // Only now, with no source left to call back, are the contexts released.
    observers_.clear();
}

void CloseButtonWatch::handleCloseClick(const CloseButtonContext* context) {
    if (context == nullptr) {
        writeLine("ERROR: Context is nil");
        return;
    }
    const std::optional<CloseClick> click = readContext(*context);
    if (!click) {
        writeLine("ERROR: Invalid context data");
        return;
    }
    writeLine("DEBUG: Callback triggered for app " + inQuotes(click->appName) + " with bounds " +
              core::formatPoint(click->start) + " - " + core::formatPoint(click->end));

    if (!isInside(clickLocation_, click->start, click->end)) {
        writeLine("DEBUG: Click not within bounds");
        return;
    }
    // Read now, not at registration: the switch and the exclusions may have changed since.
    if (controller_.getStatus() && !controller_.isAppBlacklisted(click->appName)) {
        terminateOwner(click->owner, click->appName);
    }
    // The closed window changed what is running; whatever happened above, watch afresh.
    monitorAllApps();
}

// The owner of the clicked button, by pid, so that another application sharing its name is never
// asked to quit; and never this process itself.
void CloseButtonWatch::terminateOwner(platform::Pid owner, const std::string& appName) {
    if (owner == application_.ownProcessIdentifier()) {
        return;
    }
    for (const auto& app : workspace_.runningApplications()) {
        if (app->processIdentifier() == owner) {
            const platform::TerminationResult result = app->terminate();
            // "Terminated" only for a request that reached the application; a refused or
            // undeliverable one says why instead.
            if (result.delivered) {
                writeLine("DEBUG: Terminated app " + inQuotes(appName));
            } else {
                writeLine("WARNING: Could not terminate app " + inQuotes(appName) + ": " +
                          core::printableName(result.failure));
            }
            return;
        }
    }
}

void CloseButtonWatch::writeLine(const std::string& line) {
    output_.writeLine(line);
}

}  // namespace wl::watch
