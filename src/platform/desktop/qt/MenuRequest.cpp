/*
 * Has a process that already runs show its menu, through one blocking D-Bus call. Three conditions
 * are checked in order: a session bus exists, the connection to it is up, and the service name
 * gains an owner within the caller's patience. The first that fails ends the attempt with its
 * reason as text. An empty optional means the call came back without an error.
 */
#include "platform/desktop/qt/MenuRequest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include "platform/desktop/qt/MenuService.h"

namespace wl::desktop::qt {

namespace {

// How long the running one may take to answer once it has its name.
constexpr int kCallTimeoutMs = 5000;

bool waitForOwner(QDBusConnection& bus, const QString& serviceName,
                  std::chrono::milliseconds patience) {
    QDBusServiceWatcher watcher(serviceName, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    // With the loop as its context, the timer dies with it, so the early return below leaves
    // nothing pending.
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    // Asked after the watch is in place, so a name taken in between is not missed.
    if (bus.interface()->isServiceRegistered(serviceName)) {
        return true;
    }
    loop.exec();
    // Registration and timeout both just quit the loop, so the bus is asked again which of them it
    // was.
    return bus.interface()->isServiceRegistered(serviceName);
}

}  // namespace

std::optional<std::string> askRunningInstanceToShowMenu(const QString& serviceName,
                                                        std::chrono::milliseconds patience) {
    if (!hasSessionBus()) {
        return "there is no session bus to reach it on";
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return "cannot connect to the session bus: " + bus.lastError().message().toStdString();
    }
    if (!waitForOwner(bus, serviceName, patience)) {
        return "it does not answer as " + serviceName.toStdString() + " on the session bus";
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, QString::fromLatin1(kMenuServicePath),
        QString::fromLatin1(kMenuServiceInterface), QStringLiteral("ShowMenu"));
    // A timeout also arrives as an error message, so the check below covers it too.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return "it did not open its menu: " + reply.errorMessage().toStdString();
    }
    return std::nullopt;
}

}  // namespace wl::desktop::qt
