#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Accessibility.h"
#include "platform/Output.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/wayland/CloseButtonLocator.h"
#include "platform/desktop/wayland/CloseRegistrations.h"
#include "platform/desktop/wayland/ShellWindows.h"

namespace wl::desktop::wayland {

// Other applications' windows and close buttons, from what GNOME Shell reports:
// - the application element is a pid; its "AXWindows" are its normal windows and dialogs;
// - a window's "AXCloseButton" stands for the button in its title bar, whose "AXPosition" and
//   "AXSize" come from the CloseButtonLocator, in desktop coordinates (top-left origin);
// - a window's "AXSize" is its frame's size;
// - "AXValueChanged" on a close button fires when that window went because of a click.
class WaylandAccessibility final : public platform::Accessibility {
public:
    // `missingForWatching` answers one line naming what is missing, or none when the Shell's
    // extension is connected.
    WaylandAccessibility(const ShellWindows& windows, DesktopRunLoop& loop,
                         platform::Output& output, CloseButtonLocator& locator,
                         std::function<std::optional<std::string>()> missingForWatching);
    ~WaylandAccessibility() override;
    WaylandAccessibility(const WaylandAccessibility&) = delete;
    WaylandAccessibility& operator=(const WaylandAccessibility&) = delete;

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

    CloseRegistrations& registrations() { return *registrations_; }

private:
    platform::AXError readWindow(WindowId id, std::string_view attribute,
                                 platform::AttributeValue& out);
    platform::AXError readCloseButton(WindowId id, std::string_view attribute,
                                      platform::AttributeValue& out);

    const ShellWindows& windows_;
    platform::Output& output_;
    CloseButtonLocator& locator_;
    std::function<std::optional<std::string>()> missingForWatching_;
    std::shared_ptr<CloseRegistrations> registrations_;
};

}  // namespace wl::desktop::wayland
