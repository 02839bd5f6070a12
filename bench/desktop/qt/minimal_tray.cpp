// The baseline for Wickerlane's idle costs and for what an activation costs any Qt tray
// program: the least a Qt 6 tray application is, an icon with a three-item menu and nothing else.
// It says "Ready" on standard output once its event loop runs, so that a benchmark can wait for
// that instead of guessing how long a start takes.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "MinimalTrayIcon.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    MinimalTrayIcon tray(application);
    QTimer::singleShot(0, [] {
        std::fputs("Ready\n", stdout);
        std::fflush(stdout);
    });
    return application.exec();
}
