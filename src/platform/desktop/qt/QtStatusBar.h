#pragma once

#include <QMenu>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "platform/StatusBar.h"
#include "platform/desktop/qt/MenuPreparation.h"
#include "platform/desktop/qt/StatusIconHost.h"

namespace wl::desktop::qt {

// The picture of a status item, in its host.
class QtStatusButton : public platform::StatusButton {
public:
    explicit QtStatusButton(StatusIconHost& host) : host_(host) {}
    // Null shows an empty picture: the item stays in its place, so its menu stays reachable.
    void setImage(platform::ImageRef image) override;
    platform::ImageRef image() const override { return image_; }

private:
    StatusIconHost& host_;
    platform::ImageRef image_;
    std::optional<qint64> shown_;  // the cache key of the picture the tray shows, if any
};

// A status item: an icon (in the system tray unless another host is given) whose menu is
// rendered from the model each time it opens, so that views added to the model after it was
// handed over (the rows' icons) appear. A click opens the menu, or closes it when it is open.
// The menu is prepared while the pointer is on the icon, and its submenus once it is shown: the
// user is on the way to them, and the openings that follow find little left to do.
class QtStatusItem : public QObject, public platform::StatusItem {
    Q_OBJECT
public:
    QtStatusItem();
    explicit QtStatusItem(std::unique_ptr<StatusIconHost> host);
    ~QtStatusItem() override;

    platform::StatusButton* button() override { return &button_; }
    void setMenu(std::shared_ptr<platform::ui::MenuModel> menu) override;
    std::shared_ptr<platform::ui::MenuModel> menu() const override { return model_; }

    QMenu& qMenu() { return *menu_; }
    // The pointer came onto the icon: the menu is prepared for the click that may follow.
    void approached();
    // True when the menu, or the submenu titled `title`, is prepared for the model it shows.
    bool menuPrepared() const;
    bool submenuPrepared(const QString& title) const;
    // Opens the menu at a global position.
    void popUpMenu(const QPoint& globalPosition);
    // Opens the menu at the icon, or at the pointer when the tray host does not say where the icon
    // is.
    void popUpMenuAtIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(const QPoint& globalPosition);
    void prepareSubmenus();

    std::unique_ptr<StatusIconHost> host_;
    std::unique_ptr<QMenu> menu_;
    QtStatusButton button_;
    std::shared_ptr<platform::ui::MenuModel> model_;
    MenuPreparation* preparation_;  // a child of the menu
    bool submenusDue_ = false;      // prepared once the menu shown is drawn
};

class QtStatusBar : public platform::StatusBar {
public:
    using HostFactory = std::function<std::unique_ptr<StatusIconHost>()>;
    // Status items show in the system tray, or in the hosts `hostFactory` makes when given.
    explicit QtStatusBar(HostFactory hostFactory = {}) : hostFactory_(std::move(hostFactory)) {}

    // Qt sizes tray icons itself; the length is accepted for the seam and not used.
    std::shared_ptr<platform::StatusItem> statusItemWithLength(double length) override;

    // Opens the menu of the status item made last, at its icon. False when that item is gone or
    // none was made yet.
    bool popUpLatestMenu();

private:
    HostFactory hostFactory_;
    std::weak_ptr<QtStatusItem> latest_;
};

}  // namespace wl::desktop::qt
