#include "platform/desktop/qt/QtStatusBar.h"

#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/TrayIconHost.h"

namespace wl::desktop::qt {

void QtStatusButton::setImage(platform::ImageRef image) {
    image_ = std::move(image);
    const QIcon icon = iconOf(image_);
    // Every rebuild asks for the icon once per application it looks at; handing the tray host the
    // picture it already shows would redraw it and send it across each time.
    if (shown_ && !icon.isNull() && icon.cacheKey() == *shown_) {
        return;
    }
    shown_ = icon.isNull() ? std::nullopt : std::optional<qint64>(icon.cacheKey());
    host_.setIcon(icon);
}

QtStatusItem::QtStatusItem() : QtStatusItem(std::make_unique<TrayIconHost>()) {}

QtStatusItem::QtStatusItem(std::unique_ptr<StatusIconHost> host)
    : host_(std::move(host)), menu_(std::make_unique<QMenu>()), button_(*host_) {
    menu_->setTitle(QStringLiteral("Wickerlane"));
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { renderMenu(*menu_, model_); });
    host_->onClicked([this](QPoint globalPosition) { clicked(globalPosition); });
}

QtStatusItem::~QtStatusItem() = default;

void QtStatusItem::clicked(const QPoint& globalPosition) {
    if (menu_->isVisible()) {
        menu_->close();
        return;
    }
    popUpMenu(globalPosition);
}

void QtStatusItem::popUpMenu(const QPoint& globalPosition) {
    if (menu_->isVisible()) {
        return;
    }
    menu_->popup(globalPosition);
}

void QtStatusItem::popUpMenuAtIcon() {
    popUpMenu(host_->menuPosition());
}

std::shared_ptr<platform::StatusItem> QtStatusBar::statusItemWithLength(double) {
    auto item = hostFactory_ ? std::make_shared<QtStatusItem>(hostFactory_())
                             : std::make_shared<QtStatusItem>();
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
