#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/desktop/qt/StatusIconHost.h"

namespace wl::desktop::qt {

// A status icon in the system tray. Shown from the start; when no tray host runs yet, Qt embeds it
// as soon as one appears. A left click opens the menu as a right click does, at the pointer.
class TrayIconHost final : public QObject, public StatusIconHost {
    Q_OBJECT
public:
    TrayIconHost();
    ~TrayIconHost() override;

    void setIcon(const QIcon& icon) override;
    void onClicked(std::function<void(QPoint)> clicked) override { clicked_ = std::move(clicked); }
    QPoint menuPosition() const override;

private:
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::function<void(QPoint)> clicked_;
};

}  // namespace wl::desktop::qt
