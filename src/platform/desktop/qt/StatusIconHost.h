#pragma once

#include <QIcon>
#include <QPoint>
#include <functional>

namespace wl::desktop::qt {

// Where a status item's picture is shown and clicked: the system tray, or a place the desktop
// offers instead (GNOME Shell's top bar on Wayland).
class StatusIconHost {
public:
    virtual ~StatusIconHost() = default;
    // Shows this picture; never fails (an empty icon shows an empty picture).
    virtual void setIcon(const QIcon& icon) = 0;
    // Calls `clicked` with the global position the menu opens at, whenever the user clicks.
    virtual void onClicked(std::function<void(QPoint)> clicked) = 0;
    // Calls `approached` whenever the pointer comes onto the icon, where the host tells (a click
    // may follow); never, where it does not.
    virtual void onApproached(std::function<void()> approached) = 0;
    // Where the menu opens when it is asked for without a click (a second start of Wickerlane):
    // at the icon, or at the pointer when the host cannot say where the icon is.
    virtual QPoint menuPosition() const = 0;
};

}  // namespace wl::desktop::qt
