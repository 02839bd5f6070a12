/*
 * Answers accessibility queries from the table of windows as it stands at the moment of the call.
 * A caller goes from an application element to its window elements, from a window to its close
 * button, and from the button to a position and size. The elements carry ids and pids rather than
 * descriptions, so reading an attribute looks the window up again and fails once it is gone.
 * Observers made here share one set of registrations, which the desktop reaches through
 * registrations() to report windows that went.
 */
#include "platform/desktop/wayland/WaylandAccessibility.h"

#include <algorithm>

#include "platform/desktop/wayland/WaylandElements.h"
#include "platform/desktop/wayland/WaylandObserver.h"

namespace wl::desktop::wayland {

namespace {

platform::AXValue sizeValue(platform::Size size) {
    platform::AXValue value;
    value.type = platform::AXValueType::Size;
    value.size = size;
    return value;
}

platform::AXValue pointValue(platform::Point point) {
    platform::AXValue value;
    value.type = platform::AXValueType::Point;
    value.point = point;
    return value;
}

}  // namespace

WaylandAccessibility::WaylandAccessibility(
    const ShellWindows& windows, DesktopRunLoop& loop, platform::Output& output,
    CloseButtonLocator& locator, std::function<std::optional<std::string>()> missingForWatching)
    : windows_(windows),
      output_(output),
      locator_(locator),
      missingForWatching_(std::move(missingForWatching)),
      registrations_(std::make_shared<CloseRegistrations>(loop)) {}

WaylandAccessibility::~WaylandAccessibility() = default;

bool WaylandAccessibility::isProcessTrusted() {
    return !missingForWatching_().has_value();
}

// Asks once and uses that one answer for both the printed line and the result, so the two cannot
// disagree.
bool WaylandAccessibility::isProcessTrustedWithOptions(platform::TrustPrompt prompt) {
    const auto missing = missingForWatching_();
    if (missing && prompt == platform::TrustPrompt::ShowPrompt) {
        output_.writeLine(*missing);
    }
    return !missing.has_value();
}

platform::ElementRef WaylandAccessibility::createApplicationElement(platform::Pid pid) {
    return std::make_shared<ApplicationElement>(pid);
}

platform::AXError WaylandAccessibility::copyAttributeValues(
    const platform::ElementRef& element, std::string_view attribute, std::int64_t index,
    std::int64_t maxCount, std::vector<platform::ElementRef>& out) {
    const auto* application = dynamic_cast<const ApplicationElement*>(element.get());
    // Negative numbers are refused before the casts below, which would turn them into huge
    // unsigned ones. A valid pid without windows is no failure: it gives Success and an empty
    // list.
    if (application == nullptr || attribute != platform::kAXWindows || application->pid <= 0 ||
        index < 0 || maxCount < 0) {
        return platform::AXError::Failure;
    }
    const auto windows = windows_.windowsOf(application->pid);
    // Clamping to the size keeps the subtraction below from wrapping. With 3 windows, index 2 and
    // maxCount 5 give first 2 and count 1; index 7 gives first 3 and count 0, so an empty list.
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(index), windows.size());
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(maxCount), windows.size() - first);
    out.clear();
    for (std::size_t i = first; i < first + count; ++i) {
        // The element takes the id and pid, not the pointer, which would dangle once the window
        // leaves the table.
        out.push_back(std::make_shared<WindowElement>(windows[i]->id, windows[i]->pid));
    }
    return platform::AXError::Success;
}

platform::AXError WaylandAccessibility::copyAttributeValue(const platform::ElementRef& element,
                                                           std::string_view attribute,
                                                           platform::AttributeValue& out) {
    // Emptied first, so a failure, or a window without a close button, never leaves the caller an
    // older value.
    out = std::monostate{};
    if (const auto* window = dynamic_cast<const WindowElement*>(element.get())) {
        return readWindow(window->window, attribute, out);
    }
    if (const auto* button = dynamic_cast<const CloseButtonElement*>(element.get())) {
        return readCloseButton(button->window, attribute, out);
    }
    return platform::AXError::Failure;
}

platform::AXError WaylandAccessibility::readWindow(WindowId id, std::string_view attribute,
                                                   platform::AttributeValue& out) {
    const ShellWindow* window = windows_.find(id);
    if (window == nullptr) {
        return platform::AXError::Failure;
    }
    if (attribute == platform::kAXSize) {
        out = sizeValue(window->frame.size);
        return platform::AXError::Success;
    }
    if (attribute == platform::kAXCloseButton) {
        // A window without a close button we can place: success, but nothing.
        if (locator_.closeButtonOf(*window)) {
            // The pid is copied into the element so that getPid and an observer's check of the
            // owner need no lookup.
            out = platform::ElementRef(std::make_shared<CloseButtonElement>(id, window->pid));
        }
        return platform::AXError::Success;
    }
    return platform::AXError::Failure;
}

platform::AXError WaylandAccessibility::readCloseButton(WindowId id, std::string_view attribute,
                                                        platform::AttributeValue& out) {
    if (attribute != platform::kAXPosition && attribute != platform::kAXSize) {
        return platform::AXError::Failure;
    }
    const ShellWindow* window = windows_.find(id);
    // Located anew at each read, so the answer follows a window that moved or was resized. A
    // position and a size come from two separate reads, and the window may change in between.
    const auto rect = window != nullptr ? locator_.closeButtonOf(*window) : std::nullopt;
    // A window that is gone and a button that cannot be placed both end here as Failure, whereas
    // readWindow reports the missing button as Success with an empty value.
    if (!rect) {
        return platform::AXError::Failure;
    }
    out = attribute == platform::kAXPosition ? pointValue(rect->origin) : sizeValue(rect->size);
    return platform::AXError::Success;
}

// Reads the pid stored in the element and not the table, so it still answers for a window that has
// closed. On Failure `pid` is left as it was.
platform::AXError WaylandAccessibility::getPid(const platform::ElementRef& element,
                                               platform::Pid& pid) {
    if (const auto* application = dynamic_cast<const ApplicationElement*>(element.get())) {
        pid = application->pid;
    } else if (const auto* window = dynamic_cast<const WindowElement*>(element.get())) {
        pid = window->pid;
    } else if (const auto* button = dynamic_cast<const CloseButtonElement*>(element.get())) {
        pid = button->pid;
    } else {
        return platform::AXError::Failure;
    }
    return platform::AXError::Success;
}

platform::AXError WaylandAccessibility::createObserver(platform::Pid pid,
                                                       platform::ObserverCallback callback,
                                                       std::shared_ptr<platform::Observer>& out) {
    out = nullptr;
    if (pid <= 0 || callback == nullptr) {
        return platform::AXError::Failure;
    }
    // The observer keeps the registrations weakly, so it may outlive this object without keeping
    // them alive.
    out = std::make_shared<WaylandObserver>(pid, callback, registrations_);
    return platform::AXError::Success;
}

}  // namespace wl::desktop::wayland
