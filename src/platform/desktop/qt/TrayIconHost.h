#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/desktop/qt/StatusIconHost.h"

namespace wl::desktop::qt {

// A status icon in the system tray. Made and shown in the event loop's turn after this object's,
// with the picture set last; when no tray host runs yet, Qt embeds it as soon as one appears. A
// left click opens the menu as a right click does, at the pointer.
class TrayIconHost final : public QObject, public StatusIconHost {
    Q_OBJECT
public:
    TrayIconHost();
    ~TrayIconHost() override;

    void setIcon(const QIcon& icon) override;
    void onClicked(std::function<void(QPoint)> clicked) override { clicked_ = std::move(clicked); }
    // Told when the icon is embedded in an XEMBED tray, whose icon is a window of ours that the
    // pointer enters; a tray host that draws the icon itself (StatusNotifierItem) tells nothing.
    void onApproached(std::function<void()> approached) override;
    QPoint menuPosition() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeIcon();
    // The picture last set, or a transparent one in place of none.
    QIcon pictureToShow() const;

    std::unique_ptr<QSystemTrayIcon> tray_;  // none until made
    QIcon picture_;
    std::function<void(QPoint)> clicked_;
    std::function<void()> approached_;
};

}  // namespace wl::desktop::qt
