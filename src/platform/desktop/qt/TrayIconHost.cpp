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

// Made once the work that created this host is done, not in its middle: making it asks the session
// bus whether a tray of the D-Bus kind is there, a wait for the bus that took up to 24 ms on a busy
// machine, and the rest of the start-up (the first menu, settings, the watching) would keep a click
// on a docked icon waiting. The icon docks with the picture it was given meanwhile.
TrayIconHost::TrayIconHost() {
    QMetaObject::invokeMethod(this, &TrayIconHost::makeIcon, Qt::QueuedConnection);
}

void TrayIconHost::makeIcon() {
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setToolTip(QStringLiteral("Wickerlane"));
    tray_->setIcon(pictureToShow());
    // No context menu is handed to the tray: a tray host that draws menus itself would drop the
    // rows' widgets. Both buttons open the item's own menu instead.
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) &&
                    clicked_) {
                    clicked_(QCursor::pos());
                }
            });
    // Shown even without a tray host: Qt watches for one and embeds the icon when it comes.
    tray_->show();
}

TrayIconHost::~TrayIconHost() {
    if (QCoreApplication* application = QCoreApplication::instance(); approached_ && application) {
        application->removeEventFilter(this);
    }
    if (tray_) {
        tray_->hide();
    }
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
    const QRect icon = tray_ ? tray_->geometry() : QRect();
    return icon.isValid() ? icon.center() : QCursor::pos();
}

void TrayIconHost::setIcon(const QIcon& icon) {
    picture_ = icon;
    if (tray_) {
        tray_->setIcon(pictureToShow());
    }
}

QIcon TrayIconHost::pictureToShow() const {
    return picture_.isNull() ? emptyPicture() : picture_;
}

}  // namespace wl::desktop::qt
