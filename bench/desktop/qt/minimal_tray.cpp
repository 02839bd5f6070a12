// The baseline for Wickerlane's idle costs: the least a Qt 6 tray application is, an icon with a
// three-item menu and nothing else.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    QMenu menu;
    menu.addAction(QStringLiteral("Enable"))->setCheckable(true);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setContextMenu(&menu);
    tray.show();
    return application.exec();
}
