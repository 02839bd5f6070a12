#pragma once

#include <memory>

#include "platform/Accessibility.h"
#include "platform/Output.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/ClientSideCloseButtons.h"
#include "platform/desktop/x11/CloseButtonGeometry.h"
#include "platform/desktop/x11/CloseNotifications.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/InputTimeline.h"
#include "platform/desktop/x11/ManagedWindows.h"
#include "platform/desktop/x11/RootTextProperty.h"
#include "platform/desktop/x11/TitleLayoutSettings.h"
#include "platform/desktop/x11/WatchedTitleLayout.h"
#include "platform/desktop/x11/WatchingSupport.h"
#include "platform/desktop/x11/X11Elements.h"

namespace wl::desktop::x11 {

// Other applications' windows and close buttons, from the managed-window mirror:
// - the application element is a pid; its "AXWindows" are its managed normal and dialog windows;
// - a window's "AXCloseButton" stands for the button in its title bar, whose "AXPosition" and
//   "AXSize" are the window manager's button in the frame's title bar, in root coordinates
//   (top-left); a window that draws its own title bar has the button its application reports on
//   the accessibility bus, once that is known;
// - a window's "AXSize" is its client size;
// - "AXValueChanged" on a close button fires when that window is closed.
class X11Accessibility final : public platform::Accessibility {
public:
    // Closes are judged against `timeline` (see CloseNotifications).
    X11Accessibility(Connection& connection, ManagedWindows& windows,
                     ClientSideCloseButtons& clientSideButtons, InputTimeline& timeline,
                     DesktopRunLoop& loop, platform::Output& output,
                     std::optional<CloseButtonSide> sideOverride);
    ~X11Accessibility() override;
    X11Accessibility(const X11Accessibility&) = delete;
    X11Accessibility& operator=(const X11Accessibility&) = delete;

    bool isProcessTrusted() override;
    bool isProcessTrustedWithOptions(platform::TrustPrompt prompt) override;
    platform::ElementRef createApplicationElement(platform::Pid pid) override;
    platform::AXError copyAttributeValues(const platform::ElementRef& element,
                                          std::string_view attribute, std::int64_t index,
                                          std::int64_t maxCount,
                                          std::vector<platform::ElementRef>& out) override;
    platform::AXError copyAttributeValue(const platform::ElementRef& element,
                                         std::string_view attribute,
                                         platform::AttributeValue& out) override;
    platform::AXError getPid(const platform::ElementRef& element, platform::Pid& pid) override;
    platform::AXError createObserver(platform::Pid pid, platform::ObserverCallback callback,
                                     std::shared_ptr<platform::Observer>& out) override;

private:
    // Where `drawer`'s close button of `window` is, in root coordinates; none when it has none.
    std::optional<platform::Rect> closeButtonRect(const ManagedWindow& window,
                                                  CloseButtonDrawer drawer);
    // Whether the window manager puts a close button in the title bars it draws.
    bool frameDrawsCloseButton();
    platform::AXError readWindowsOf(platform::Pid pid, std::int64_t index, std::int64_t maxCount,
                                    std::vector<platform::ElementRef>& out);

    Connection& connection_;
    ManagedWindows& windows_;
    ClientSideCloseButtons& clientSideButtons_;
    platform::Output& output_;
    // Where the close button is: the user's override, else the window manager's own settings,
    // else the right end.
    CloseButtonSide closeButtonSide(const TitleLayout& layout) const;
    // The window manager's layout, kept until its settings change.
    TitleLayout currentTitleLayout();

    std::optional<CloseButtonSide> sideOverride_;
    WatchingSupport watchingSupport_;
    RootTextProperty openboxConfigFile_;
    WatchedTitleLayout titleLayout_;
    std::shared_ptr<CloseNotifications> notifications_;
};

}  // namespace wl::desktop::x11
