#include "platform/desktop/qt/QtStatusBar.h"

#include <QEvent>
#include <QTimer>
#include <chrono>

#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/RenderedMenu.h"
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
    : host_(std::move(host)),
      menu_(std::make_unique<QMenu>()),
      button_(*host_),
      preparation_(new MenuPreparation(*menu_, [this] { return model_; })) {
    menu_->setTitle(QStringLiteral("Wickerlane"));
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
        renderMenu(*menu_, model_);
        submenusDue_ = true;
    });
    menu_->installEventFilter(this);
    host_->onClicked([this](QPoint globalPosition) { clicked(globalPosition); });
    host_->onApproached([this] { approached(); });
}

QtStatusItem::~QtStatusItem() {
    host_->onApproached(nullptr);
    menu_->removeEventFilter(this);
}

void QtStatusItem::setMenu(std::shared_ptr<platform::ui::MenuModel> menu) {
    model_ = std::move(menu);
    // Rebuilds come while the menu is open (every activation makes one, and so does the first
    // read of the installed applications when the menu was opened before it landed): a submenu
    // opened next shows what they brought.
    if (menu_->isVisible()) {
        refreshSubmenus(*menu_, model_);
    }
}

void QtStatusItem::approached() {
    preparation_->start();
}

bool QtStatusItem::menuPrepared() const {
    return preparation_->isDone();
}

namespace {

// How long after the menu is first drawn its submenus start being prepared: meanwhile the X server
// and the compositor put the menu on screen, which the preparation's steps would slow down on a
// busy machine. A user needs several hundred milliseconds more to reach a submenu's item.
constexpr std::chrono::milliseconds kSubmenusAfterDrawn(50);

MenuPreparation* preparationOf(QMenu& submenu) {
    return submenu.findChild<MenuPreparation*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

bool QtStatusItem::submenuPrepared(const QString& title) const {
    QMenu* submenu = renderedSubmenu(*menu_, title);
    MenuPreparation* preparation = submenu != nullptr ? preparationOf(*submenu) : nullptr;
    return preparation != nullptr && preparation->isDone();
}

bool QtStatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menu_.get() && event->type() == QEvent::Paint && submenusDue_) {
        submenusDue_ = false;
        QTimer::singleShot(kSubmenusAfterDrawn, this, [this] { prepareSubmenus(); });
    }
    return false;
}

void QtStatusItem::prepareSubmenus() {
    if (!menu_->isVisible()) {
        return;
    }
    for (QAction* action : menu_->actions()) {
        QMenu* submenu = action->menu();
        if (submenu == nullptr) {
            continue;
        }
        MenuPreparation* preparation = preparationOf(*submenu);
        if (preparation == nullptr) {
            preparation = new MenuPreparation(
                *submenu, [submenu] { return RenderedMenu::of(*submenu).model(); });
        }
        preparation->start();
    }
}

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
