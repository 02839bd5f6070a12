#pragma once

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

// The least a Qt 6 tray application shows: an icon with a three-item menu, shown at construction.
// The baselines the benchmarks set Wickerlane beside all start from it.
class MinimalTrayIcon {
public:
    explicit MinimalTrayIcon(QApplication& application) : tray_(pictureOfASquare()) {
        menu_.addAction(QStringLiteral("Enable"))->setCheckable(true);
        menu_.addSeparator();
        menu_.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
        tray_.setContextMenu(&menu_);
        tray_.show();
    }

private:
    static QIcon pictureOfASquare() {
        QPixmap picture(16, 16);
        picture.fill(Qt::darkGreen);
        return QIcon(picture);
    }

    QMenu menu_;
    QSystemTrayIcon tray_;
};
