/*
 * Answers accessibility queries about other processes' windows from the ManagedWindows mirror.
 * Elements carry only pids, window ids and instance numbers, so each attribute read looks its
 * window up again and fails once it has gone. A caller goes from a pid to its windows, from a
 * window to its close button, and from the button to a position or size. The button's rectangle
 * comes from the frame and the window manager's title layout, or from ClientSideCloseButtons,
 * depending on the drawer stored in the element. Observers made here share one CloseNotifications,
 * which follows the mirror for this object's lifetime.
 */
#include "platform/desktop/x11/X11Accessibility.h"

#include <algorithm>
#include <limits>

#include "platform/desktop/x11/X11Elements.h"
#include "platform/desktop/x11/X11Observer.h"

namespace wl::desktop::x11 {

namespace {

bool countsAsWindow(const ManagedWindow& window) {
    return window.facts.kind == WindowKind::Normal || window.facts.kind == WindowKind::Dialog;
}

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

X11Accessibility::X11Accessibility(Connection& connection, ManagedWindows& windows,
                                   ClientSideCloseButtons& clientSideButtons,
                                   InputTimeline& timeline, DesktopRunLoop& loop,
                                   platform::Output& output,
                                   std::optional<CloseButtonSide> sideOverride)
    : connection_(connection),
      windows_(windows),
      clientSideButtons_(clientSideButtons),
      output_(output),
      sideOverride_(sideOverride),
      watchingSupport_(connection),
      // The rc.xml Openbox was started with, which it announces on the root window.
      openboxConfigFile_(connection, "_OB_CONFIG_FILE"),
      titleLayout_(loop, [this] { return openboxConfigFile_.value(); }),
      notifications_(std::make_shared<CloseNotifications>(loop, timeline, connection, windows)) {
    // The mirror refers to the object without owning it, so this registration has to be undone
    // before notifications_ is destroyed.
    windows_.addObserver(*notifications_);
}

X11Accessibility::~X11Accessibility() {
    // The destructor body runs before the members are destroyed, so the mirror is not left with a
    // dangling observer. X11Observers that live longer hold CloseNotifications weakly and find it
    // gone.
    windows_.removeObserver(*notifications_);
}

bool X11Accessibility::isProcessTrusted() {
    // Trust here means that WatchingSupport reports nothing missing; otherwise missing() holds the
    // line to show the user.
    return !watchingSupport_.missing().has_value();
}

bool X11Accessibility::isProcessTrustedWithOptions(platform::TrustPrompt prompt) {
    // Asked once, so that the line written and the result returned rest on the same answer.
    const auto missing = watchingSupport_.missing();
    if (missing && prompt == platform::TrustPrompt::ShowPrompt) {
        output_.writeLine(*missing);
    }
    return !missing.has_value();
}

platform::ElementRef X11Accessibility::createApplicationElement(platform::Pid pid) {
    // Any pid is accepted here; one that is zero or negative fails later, when its windows are
    // read.
    return std::make_shared<ApplicationElement>(pid);
}

platform::AXError X11Accessibility::copyAttributeValues(const platform::ElementRef& element,
                                                        std::string_view attribute,
                                                        std::int64_t index, std::int64_t maxCount,
                                                        std::vector<platform::ElementRef>& out) {
    // dynamic_cast of a null pointer gives null, so an empty element ends in Failure just as one
    // of the wrong type does.
    const auto* application = dynamic_cast<const ApplicationElement*>(element.get());
    if (application == nullptr || attribute != platform::kAXWindows) {
        return platform::AXError::Failure;
    }
    return readWindowsOf(application->pid, index, maxCount, out);
}

platform::AXError X11Accessibility::readWindowsOf(platform::Pid pid, std::int64_t index,
                                                  std::int64_t maxCount,
                                                  std::vector<platform::ElementRef>& out) {
    // Rejecting negative values here is what makes the casts to std::size_t below correct. On
    // Failure `out` keeps its old content.
    if (pid <= 0 || index < 0 || maxCount < 0) {
        return platform::AXError::Failure;
    }
    // The filtered list is built in full first, because index and maxCount count normal and dialog
    // windows only, not everything the mirror holds for the pid.
    std::vector<platform::ElementRef> windows;
    for (const ManagedWindow* window : windows_.windowsOf(pid)) {
        if (countsAsWindow(*window)) {
            windows.push_back(std::make_shared<WindowElement>(
                WindowInstance{window->id, window->instance, window->facts.owner.pid}));
        }
    }
    // Clamping the start first keeps the subtraction below from wrapping around. With 5 windows,
    // index 3 and maxCount 10 give first 3 and count 2; index 9 gives first 5 and count 0, which
    // is an empty list and still Success.
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(index), windows.size());
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(maxCount), windows.size() - first);
    out.assign(windows.begin() + static_cast<std::ptrdiff_t>(first),
               windows.begin() + static_cast<std::ptrdiff_t>(first + count));
    return platform::AXError::Success;
}

platform::AXError X11Accessibility::copyAttributeValue(const platform::ElementRef& element,
                                                       std::string_view attribute,
                                                       platform::AttributeValue& out) {
    // Cleared before anything can fail, so a caller never sees a value left from an earlier read.
    // Success with this empty value means that there is no close button to report.
    out = std::monostate{};
    if (const auto* window = dynamic_cast<const WindowElement*>(element.get())) {
        // Id and instance must both match: X reuses window ids, and an old element must not read
        // the window that took over its id.
        const ManagedWindow* managed = windows_.find(window->window.id, window->window.instance);
        if (managed == nullptr) {
            return platform::AXError::Failure;
        }
        if (attribute == platform::kAXSize) {
            out = sizeValue(managed->facts.clientArea.size);
            return platform::AXError::Success;
        }
        if (attribute == platform::kAXCloseButton) {
            // A frame title bar without a close button, or no title bar at all and an application
            // whose own button is not known (yet): success, but nothing.
            if (hasFrameTitleBar(managed->facts)) {
                if (frameDrawsCloseButton()) {
                    // The drawer is fixed in the element at this point. It later decides where the
                    // rectangle is read from and which evidence of a close X11Observer asks for.
                    out = platform::ElementRef(std::make_shared<CloseButtonElement>(
                        window->window, CloseButtonDrawer::WindowManager));
                }
            } else if (clientSideButtons_.closeButtonRect(*managed)) {
                // Only the existence of a rectangle matters here; its value is read again when the
                // button's position or size is asked for.
                out = platform::ElementRef(std::make_shared<CloseButtonElement>(
                    window->window, CloseButtonDrawer::Client));
            }
            return platform::AXError::Success;
        }
        return platform::AXError::Failure;
    }
    if (const auto* button = dynamic_cast<const CloseButtonElement*>(element.get())) {
        if (attribute != platform::kAXPosition && attribute != platform::kAXSize) {
            return platform::AXError::Failure;
        }
        // The rectangle is worked out from the mirrored client area, so a stale position has to be
        // renewed before the entry is read. This call goes by id alone; the lookup after it checks
        // the instance.
        if (!windows_.refreshPositionIfStale(button->window.id)) {
            return platform::AXError::Failure;
        }
        const ManagedWindow* managed = windows_.find(button->window.id, button->window.instance);
        const auto rect =
            managed != nullptr ? closeButtonRect(*managed, button->drawer) : std::nullopt;
        // Reached when the window has gone, and also when it still exists but its button can no
        // longer be located, for instance because the frame lost its title bar after the element
        // was made.
        if (!rect) {
            return platform::AXError::Failure;
        }
        // Each call works out the whole rectangle and returns half of it, so a position and a size
        // read one after the other may straddle a move or resize.
        out = attribute == platform::kAXPosition ? pointValue(rect->origin) : sizeValue(rect->size);
        return platform::AXError::Success;
    }
    return platform::AXError::Failure;
}

TitleLayout X11Accessibility::currentTitleLayout() {
    return titleLayout_.layoutOf(windows_.windowManagerName());
}

// The override changes only the end. Whether there is a button at all is decided by
// frameDrawsCloseButton(), which does not look at it.
CloseButtonSide X11Accessibility::closeButtonSide(const TitleLayout& layout) const {
    if (sideOverride_) {
        return *sideOverride_;
    }
    return layout.kind == TitleLayout::Kind::CloseButtonAt ? layout.side : CloseButtonSide::Right;
}

// Either source can rule the button out: what is known of the window manager by its name, or its
// layout settings. The name is checked first, so the settings are not consulted when it already
// says no.
bool X11Accessibility::frameDrawsCloseButton() {
    return titleBarButtonsOf(windows_.windowManagerName()).kind !=
               TitleBarButtons::Kind::NoCloseButton &&
           currentTitleLayout().kind != TitleLayout::Kind::NoCloseButton;
}

std::optional<platform::Rect> X11Accessibility::closeButtonRect(const ManagedWindow& window,
                                                                CloseButtonDrawer drawer) {
    if (drawer == CloseButtonDrawer::Client) {
        return clientSideButtons_.closeButtonRect(window);
    }
    // This check has to come before `extents` is dereferenced below.
    if (!hasFrameTitleBar(window.facts)) {
        return std::nullopt;
    }
    // The x11:: qualifier is needed: without it the name would find this member function instead
    // of the free function that does the geometry.
    return x11::closeButtonRect(window.facts.clientArea, *window.facts.extents,
                                closeButtonSide(currentTitleLayout()),
                                titleBarButtonsOf(windows_.windowManagerName()));
}

// The pid was stored when the element was made, so this still succeeds after the window has gone,
// unlike the attribute reads. For an empty or unknown element `pid` is left unchanged.
platform::AXError X11Accessibility::getPid(const platform::ElementRef& element,
                                           platform::Pid& pid) {
    if (const auto* application = dynamic_cast<const ApplicationElement*>(element.get())) {
        pid = application->pid;
    } else if (const auto* window = dynamic_cast<const WindowElement*>(element.get())) {
        pid = window->window.pid;
    } else if (const auto* button = dynamic_cast<const CloseButtonElement*>(element.get())) {
        pid = button->window.pid;
    } else {
        return platform::AXError::Failure;
    }
    return platform::AXError::Success;
}

platform::AXError X11Accessibility::createObserver(platform::Pid pid,
                                                   platform::ObserverCallback callback,
                                                   std::shared_ptr<platform::Observer>& out) {
    out = nullptr;
    if (pid <= 0 || callback == nullptr) {
        return platform::AXError::Failure;
    }
    // The observer takes the shared notifications as a weak pointer, so it does not keep them
    // alive beyond this object.
    out = std::make_shared<X11Observer>(pid, callback, notifications_);
    return platform::AXError::Success;
}

}  // namespace wl::desktop::x11
