// The baseline for Wickerlane's idle costs and for what an activation costs any Qt tray
// program: the least a Qt 6 tray application is, an icon with a three-item menu and nothing else.
// It says "Ready" on standard output once its event loop runs, so that a benchmark can wait for
// that instead of guessing how long a start takes.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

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
    QTimer::singleShot(0, [] {
        std::fputs("Ready\n", stdout);
        std::fflush(stdout);
    });
    return application.exec();
}
