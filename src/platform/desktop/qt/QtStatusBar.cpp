#include "platform/desktop/qt/QtStatusBar.h"

#include <QCursor>
#include <QPixmap>

#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtMenuRenderer.h"

namespace wl::desktop::qt {

namespace {

// A fully transparent picture: Qt refuses to show a tray icon without one.
QIcon emptyPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

}  // namespace

void QtStatusButton::setImage(platform::ImageRef image) {
    image_ = std::move(image);
    const QIcon icon = iconOf(image_);
    // Every rebuild asks for the icon once per application it looks at; handing the tray host the
    // picture it already shows would redraw it and send it across each time.
    if (shown_ && !icon.isNull() && icon.cacheKey() == *shown_) {
        return;
    }
    if (icon.isNull()) {
        shown_.reset();
        tray_.setIcon(emptyPicture());
    } else {
        shown_ = icon.cacheKey();
        tray_.setIcon(icon);
    }
}

QtStatusItem::QtStatusItem()
    : tray_(std::make_unique<QSystemTrayIcon>()),
      menu_(std::make_unique<QMenu>()),
      button_(*tray_) {
    tray_->setToolTip(QStringLiteral("Wickerlane"));
    tray_->setIcon(emptyPicture());
    menu_->setTitle(QStringLiteral("Wickerlane"));
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { renderMenu(*menu_, model_); });
    // No context menu is handed to the tray: a tray host that draws menus itself would drop the
    // rows' widgets. Both buttons open this menu instead.
    connect(tray_.get(), &QSystemTrayIcon::activated, this, &QtStatusItem::onActivated);
    // Shown now even without a tray host: Qt watches for one and embeds the icon when it comes.
    tray_->show();
}

QtStatusItem::~QtStatusItem() {
    tray_->hide();
}

void QtStatusItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
        popUpMenu(QCursor::pos());
    }
}

void QtStatusItem::popUpMenu(const QPoint& globalPosition) {
    if (menu_->isVisible()) {
        return;
    }
    menu_->popup(globalPosition);
}

void QtStatusItem::popUpMenuAtIcon() {
    const QRect icon = tray_->geometry();
    popUpMenu(icon.isValid() ? icon.center() : QCursor::pos());
}

std::shared_ptr<platform::StatusItem> QtStatusBar::statusItemWithLength(double) {
    auto item = std::make_shared<QtStatusItem>();
    latest_ = item;
    return item;
}

bool QtStatusBar::popUpLatestMenu() {
    const std::shared_ptr<QtStatusItem> item = latest_.lock();
    if (!item) {
        return false;
    }
    item->popUpMenuAtIcon();
    return true;
}

}  // namespace wl::desktop::qt
