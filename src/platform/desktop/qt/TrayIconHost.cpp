#include "platform/desktop/qt/TrayIconHost.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMetaObject>
#include <QPixmap>

namespace wl::desktop::qt {

namespace {

// The widget Qt shows a tray icon with when it embeds it in an XEMBED tray. It comes and goes
// with the tray host, so it is recognised by its class rather than held.
constexpr const char* kEmbeddedIconClass = "QSystemTrayIconSys";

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
    // Shown even without a tray host: Qt watches for one and embeds the icon when it comes. Shown
    // once the work that created it is done, not in its middle: the rest of the start-up (the
    // first menu, settings, the watching) would otherwise keep a click on a docked icon waiting,
    // and the icon docks with the picture it was given meanwhile.
    QMetaObject::invokeMethod(tray_.get(), &QSystemTrayIcon::show, Qt::QueuedConnection);
}

TrayIconHost::~TrayIconHost() {
    if (QCoreApplication* application = QCoreApplication::instance(); approached_ && application) {
        application->removeEventFilter(this);
    }
    tray_->hide();
}

void TrayIconHost::onApproached(std::function<void()> approached) {
    // The icon's widget comes and goes with the tray host; the application sees its events all
    // along.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        if (!approached_ && approached) {
            application->installEventFilter(this);
        } else if (approached_ && !approached) {
            application->removeEventFilter(this);
        }
    }
    approached_ = std::move(approached);
}

bool TrayIconHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched->isWidgetType() &&
        watched->inherits(kEmbeddedIconClass) && approached_) {
        approached_();
    }
    return false;
}

QPoint TrayIconHost::menuPosition() const {
    const QRect icon = tray_->geometry();
    return icon.isValid() ? icon.center() : QCursor::pos();
}

void TrayIconHost::setIcon(const QIcon& icon) {
    tray_->setIcon(icon.isNull() ? emptyPicture() : icon);
}

}  // namespace wl::desktop::qt
