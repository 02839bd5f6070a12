// build/wickerlane: the system on the Linux X11 desktop.
#include <QApplication>
#include <iostream>

#include "app/Main.h"
#include "platform/desktop/app/DesktopPlatform.h"
#include "platform/desktop/qt/CommandLine.h"
#include "platform/desktop/qt/SingleInstance.h"

int main(int argc, char** argv) {
    // Answered before anything connects to the display, so they work anywhere.
    if (const auto status =
            wl::desktop::qt::handleCommandLine({argv + 1, argv + argc}, std::cout, std::cerr)) {
        return *status;
    }
    // Held until the process ends; the kernel drops it however the process ends.
    wl::desktop::qt::SingleInstance instance(wl::desktop::qt::instanceLockPathFromEnvironment());
    switch (instance.acquire()) {
        case wl::desktop::qt::LockOutcome::Acquired:
            break;
        case wl::desktop::qt::LockOutcome::AlreadyRunning:
            std::cerr << "Wickerlane is already running in this session." << std::endl;
            return 1;
        case wl::desktop::qt::LockOutcome::Unavailable:
            std::cerr << "Wickerlane cannot make sure it runs only once: " << instance.reason()
                      << std::endl;
            break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Wickerlane");
    // A tray utility: closing an alert, its only kind of window, must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    wl::desktop::app::DesktopPlatform platform;
    const int status = wl::app::main(platform);
    // The delegate's registrations refer to the platform's parts: end them first.
    wl::app::destroyDelegate();
    return status;
}
