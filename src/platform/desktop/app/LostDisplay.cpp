#include "platform/desktop/app/LostDisplay.h"

#include <unistd.h>

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Last: Xlib's macros (None, Bool, Status, ...) would rewrite the Qt headers.
#include <X11/Xlib.h>

namespace wl::desktop::app {

namespace {

// What the toolkit's connection reports is always the server going away: Qt ends the process
// only for a broken connection. Worded as our own connection words it.
constexpr const char* kToolkitLoss =
    "lost the connection to the X server: the connection broke (the X server went away)";

// The state the process-wide handlers below need; they are plain functions.
bool installed = false;
bool reported = false;
QtMessageHandler previousMessageHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;

void writeLine(const char* loss) {
    if (reported) {
        return;
    }
    reported = true;
    // The main thread's lines of this turn may still be held: they came first.
    std::fflush(stdout);
    std::fprintf(stderr, "Wickerlane %s\n", loss);
    std::fflush(stderr);
}

[[noreturn]] void endNow() {
    writeLine(kToolkitLoss);
    std::fflush(stdout);
    ::_exit(1);
}

bool toolkitConnectionBroken() {
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return false;
    }
    const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && x11->connection() != nullptr &&
           xcb_connection_has_error(x11->connection()) != 0;
}

// Qt writes its own line about the broken connection right before it calls exit(), and its X11
// plugin may first complain about a request the dead server could not answer (a shared-memory
// segment for a menu being drawn, say): both only retell the loss, and ours is the one line.
bool retellsTheLoss(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtWarningMsg && type != QtCriticalMsg) {
        return false;
    }
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        return true;
    }
    return context.category != nullptr && std::string_view(context.category) == "qt.qpa.xcb" &&
           toolkitConnectionBroken();
}

void filterToolkitLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (installed && retellsTheLoss(type, context, message)) {
        return;
    }
    // Held lines of ours came before this one, also where both streams go to one file.
    std::fflush(stdout);
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, message);
    } else {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

// Xlib calls this when a request on the toolkit's display fails for good; it must not return.
int onXlibConnectionLost(Display*) {
    endNow();
}

// Runs first among the exit-time work registered before it: the toolkit's globals still exist,
// and the delegate has not been destroyed yet.
void onExit() {
    if (installed) {
        endNow();
    }
}

}  // namespace

LostDisplay::LostDisplay() {
    installed = true;
    reported = false;
    previousMessageHandler = qInstallMessageHandler(filterToolkitLines);
    previousIOErrorHandler = XSetIOErrorHandler(onXlibConnectionLost);
    static const bool exitHookRegistered = std::atexit(onExit) == 0;
    (void)exitHookRegistered;
}

LostDisplay::~LostDisplay() {
    XSetIOErrorHandler(previousIOErrorHandler);
    qInstallMessageHandler(previousMessageHandler);
    installed = false;
}

void LostDisplay::report(const std::string& loss) {
    writeLine(loss.c_str());
}

}  // namespace wl::desktop::app
