#include "platform/desktop/qt/TrayIconHost.h"

#include <QCursor>
#include <QPixmap>

namespace wl::desktop::qt {

namespace {

// A fully transparent picture: Qt refuses to show a tray icon without one.
QIcon emptyPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

}  // namespace

TrayIconHost::TrayIconHost() : tray_(std::make_unique<QSystemTrayIcon>()) {
    tray_->setToolTip(QStringLiteral("Wickerlane"));
    tray_->setIcon(emptyPicture());
    // No context menu is handed to the tray: a tray host that draws menus itself would drop the
    // rows' widgets. Both buttons open the item's own menu instead.
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) &&
                    clicked_) {
                    clicked_(QCursor::pos());
                }
            });
    // Shown now even without a tray host: Qt watches for one and embeds the icon when it comes.
    tray_->show();
}

TrayIconHost::~TrayIconHost() {
    tray_->hide();
}

QPoint TrayIconHost::menuPosition() const {
    const QRect icon = tray_->geometry();
    return icon.isValid() ? icon.center() : QCursor::pos();
}

void TrayIconHost::setIcon(const QIcon& icon) {
    tray_->setIcon(icon.isNull() ? emptyPicture() : icon);
}

}  // namespace wl::desktop::qt
