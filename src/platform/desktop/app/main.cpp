// build/wickerlane: the system on the Linux X11 desktop.
#include <malloc.h>

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/Main.h"
#include "platform/desktop/app/CommandLine.h"
#include "platform/desktop/app/DesktopPlatform.h"
#include "platform/desktop/app/DisplayCheck.h"
#include "platform/desktop/app/LostDisplay.h"
#include "platform/desktop/app/NoLaunchedSessionBus.h"
#include "platform/desktop/app/TerminationSignals.h"
#include "platform/desktop/qt/FontConfigurationReadAhead.h"
#include "platform/desktop/qt/MenuRequest.h"
#include "platform/desktop/qt/MenuService.h"
#include "platform/desktop/qt/SingleInstance.h"
#include "platform/desktop/qt/Translations.h"
#include "platform/desktop/wayland/WaylandSession.h"

namespace {

using wl::desktop::app::CommandLine;

// How long a second start waits for the first one to be ready to answer.
constexpr std::chrono::seconds kFirstInstancePatience{10};

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::optional<std::string>(value) : std::nullopt;
}

// Help, version and mistakes need no display: a plain application object carries the translations.
int answerCommandLine(const CommandLine& commandLine, int argc, char** argv) {
    QCoreApplication console(argc, argv);
    const wl::desktop::qt::Translations translations;
    return commandLine.answer(std::cout, std::cerr);
}

// A second start on this display: the running Wickerlane opens its menu, and this one ends.
int showMenuOfRunningInstance(int argc, char** argv) {
    QCoreApplication console(argc, argv);
    const auto failure = wl::desktop::qt::askRunningInstanceToShowMenu(
        wl::desktop::qt::menuServiceName(environmentValue("DISPLAY")), kFirstInstancePatience);
    if (failure) {
        std::cerr << "Wickerlane is already running in this session, but " << *failure << "."
                  << std::endl;
        return 1;
    }
    std::cout << "Wickerlane is already running; its menu is open now." << std::endl;
    return 0;
}

// Publishes the menu for later starts. Without a session bus there is nothing to publish on (and a
// second start says so itself); when publishing fails on one, Wickerlane runs on and says why.
void offerMenuToLaterStarts(wl::desktop::qt::MenuService& service) {
    if (!wl::desktop::qt::hasSessionBus()) {
        return;
    }
    if (const auto failure =
            service.publish(wl::desktop::qt::menuServiceName(environmentValue("DISPLAY")))) {
        std::cerr << "Wickerlane cannot be reached by a second start: " << *failure << std::endl;
    }
}

// The tray utility itself, on a display that answers.
int runOnDisplay(int argc, char** argv, wl::desktop::app::TerminationSignals& quitSignals) {
    const wl::desktop::qt::FontConfigurationReadAhead fontConfiguration;
    QApplication application(argc, argv);
    QApplication::setApplicationName("Wickerlane");
    // A tray utility: closing an alert, its only kind of window, must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    wl::desktop::app::LostDisplay lostDisplay;
    const wl::desktop::qt::Translations translations;

    wl::desktop::app::DesktopPlatform platform(
        [&lostDisplay](const std::string& loss) { lostDisplay.report(loss); });
    bool quitting = false;
    const auto signalWatch =
        quitSignals.watch(platform.desktopRunLoop(), [&platform, &quitting](int signal) {
            // A logout may send several (SIGHUP, then SIGTERM): the first one ends Wickerlane.
            if (std::exchange(quitting, true)) {
                return;
            }
            platform.desktopOutput().writeLastLine(
                "Quitting on " + wl::desktop::app::TerminationSignals::nameOf(signal));
            platform.application().terminate();
        });
    wl::desktop::qt::MenuService menuService(
        [&platform] { platform.qtStatusBar().popUpLatestMenu(); });
    offerMenuToLaterStarts(menuService);

    const int status = wl::app::main(platform);
    // The delegate's registrations refer to the platform's parts: end them first.
    wl::app::destroyDelegate();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Every thread that allocates gets a malloc arena of its own, each holding on to its pages;
    // Wickerlane's threads (the readers of the X server, the accessibility bus and the desktop
    // entries, the update check, GIO's and Qt's own) seldom allocate at the same time, so one
    // arena serves them all. With a second one, whichever threads happened to allocate first got
    // it: when the desktop entries' reader did, what its parse left behind pinned another 1.5 MB
    // there (with 1,000 entries), in about one start in five. Set before any thread starts.
    mallopt(M_ARENA_MAX, 1);
    const CommandLine commandLine = CommandLine::fromArgv(argc, argv);
    if (commandLine.request() != CommandLine::Request::Run) {
        return answerCommandLine(commandLine, argc, argv);
    }
    // Everything of ours that talks to the X server follows the toolkit's -display.
    if (const auto display = commandLine.display()) {
        ::setenv("DISPLAY", display->toLocal8Bit().constData(), 1);
    }

    // Held until the process ends; the kernel drops it however the process ends.
    wl::desktop::qt::SingleInstance instance(wl::desktop::qt::instanceLockPathFromEnvironment());
    switch (instance.acquire()) {
        case wl::desktop::qt::LockOutcome::Acquired:
            break;
        case wl::desktop::qt::LockOutcome::AlreadyRunning:
            return showMenuOfRunningInstance(argc, argv);
        case wl::desktop::qt::LockOutcome::Unavailable:
            std::cerr << "Wickerlane cannot make sure it runs only once: " << instance.reason()
                      << std::endl;
            break;
    }

    // On GNOME's Wayland session Wickerlane's own windows (its menu, alerts) go through Xwayland,
    // where a menu opens at the place it is asked to.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        wl::desktop::wayland::gnomeShellCompositor()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (const auto missing = wl::desktop::app::missingDisplay(commandLine.platform())) {
        std::cerr << *missing << std::endl;
        return 1;
    }
    wl::desktop::app::keepDBusLibraryFromLaunchingABus();
    wl::desktop::app::TerminationSignals quitSignals;
    return runOnDisplay(argc, argv, quitSignals);
}
