#pragma once

#include <optional>

#include "platform/Subscription.h"
#include "platform/desktop/qt/StatusIconHost.h"
#include "platform/desktop/wayland/WaylandDesktop.h"

namespace wl::desktop::app {

// The status item's icon in GNOME Shell's top bar, through Wickerlane's Shell extension: GNOME has
// no system tray of its own. The menu opens right below the icon.
class ShellStatusIconHost final : public qt::StatusIconHost {
public:
    explicit ShellStatusIconHost(wayland::WaylandDesktop& desktop);

    void setIcon(const QIcon& icon) override;
    void onClicked(std::function<void(QPoint)> clicked) override;
    void onApproached(std::function<void()> approached) override;
    // Below the icon where it was last pressed; the Shell tells where only then.
    QPoint menuPosition() const override;

private:
    wayland::WaylandDesktop& desktop_;
    platform::Subscription pressed_;
    platform::Subscription approached_;
    std::optional<QPoint> lastMenuPosition_;
};

}  // namespace wl::desktop::app
