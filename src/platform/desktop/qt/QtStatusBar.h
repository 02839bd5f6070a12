#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "platform/StatusBar.h"

namespace wl::desktop::qt {

// The picture of a status item: the tray icon's image.
class QtStatusButton : public platform::StatusButton {
public:
    explicit QtStatusButton(QSystemTrayIcon& tray) : tray_(tray) {}
    // Null shows an empty picture: the item stays in the tray, so its menu stays reachable.
    void setImage(platform::ImageRef image) override;
    platform::ImageRef image() const override { return image_; }

private:
    QSystemTrayIcon& tray_;
    platform::ImageRef image_;
    std::optional<qint64> shown_;  // the cache key of the picture the tray shows, if any
};

// A status item: a tray icon whose menu is rendered from the model each time it opens, so that
// views added to the model after it was handed over (the rows' icons) appear. A left click opens
// the menu as a right click does. The icon is shown from the start; when no tray host runs yet,
// Qt embeds it as soon as one appears.
class QtStatusItem : public QObject, public platform::StatusItem {
    Q_OBJECT
public:
    QtStatusItem();
    ~QtStatusItem() override;

    platform::StatusButton* button() override { return &button_; }
    void setMenu(std::shared_ptr<platform::ui::MenuModel> menu) override {
        model_ = std::move(menu);
    }
    std::shared_ptr<platform::ui::MenuModel> menu() const override { return model_; }

    QSystemTrayIcon& trayIcon() { return *tray_; }
    QMenu& qMenu() { return *menu_; }
    // Opens the menu at a global position (what a click on the icon does).
    void popUpMenu(const QPoint& globalPosition);
    // Opens the menu at the icon, or at the pointer when the tray host does not say where the icon
    // is.
    void popUpMenuAtIcon();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
    QtStatusButton button_;
    std::shared_ptr<platform::ui::MenuModel> model_;
};

class QtStatusBar : public platform::StatusBar {
public:
    // Qt sizes tray icons itself; the length is accepted for the seam and not used.
    std::shared_ptr<platform::StatusItem> statusItemWithLength(double length) override;

    // Opens the menu of the status item made last, at its icon. False when that item is gone or
    // none was made yet.
    bool popUpLatestMenu();

private:
    std::weak_ptr<QtStatusItem> latest_;
};

}  // namespace wl::desktop::qt
