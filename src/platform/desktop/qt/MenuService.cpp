/*
 * Derives the bus name for a display and answers calls under it. Publishing exports the object
 * first and takes the name last, so a caller that waits for the name finds the object already
 * there. What was obtained is recorded step by step, and destruction gives back just that.
 */
#include "platform/desktop/qt/MenuService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <utility>

#include "platform/desktop/xdg/SessionBusAddress.h"

namespace wl::desktop::qt {

namespace {

// A bus name element holds letters, digits and '_' and does not begin with a digit.
QString nameElement(const std::string& text) {
    // The prefix keeps a leading digit in the text from starting the element. ":0" becomes
    // "display__0": the prefix, then '_' for the colon, then the digit.
    QString element = QStringLiteral("display_");
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        element += plain ? QChar::fromLatin1(c) : QChar(u'_');
    }
    return element;
}

}  // namespace

QString menuServiceName(const std::optional<std::string>& display) {
    QString name = QString::fromLatin1(kMenuServiceInterface);
    // An empty display counts as none and leaves the bare interface name.
    if (display && !display->empty()) {
        name += u'.' + nameElement(*display);
    }
    return name;
}

bool hasSessionBus() {
    return xdg::sessionBusAddress().has_value();
}

MenuService::MenuService(std::function<void()> showMenu) : showMenu_(std::move(showMenu)) {}

MenuService::~MenuService() {
    // Without this check, destroying an object that was never published could open a bus
    // connection just to release nothing.
    if (!serviceName_.isEmpty() || objectRegistered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!serviceName_.isEmpty()) {
            bus.unregisterService(serviceName_);
        }
        if (objectRegistered_) {
            bus.unregisterObject(QString::fromLatin1(kMenuServicePath));
        }
    }
}

std::optional<std::string> MenuService::publish(const QString& serviceName) {
    if (!hasSessionBus()) {
        return "there is no session bus";
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return "cannot connect to the session bus: " + bus.lastError().message().toStdString();
    }
    // The export survives a failed attempt to take the name, so a later call skips it and only
    // tries the name again.
    if (!objectRegistered_) {
        objectRegistered_ = bus.registerObject(QString::fromLatin1(kMenuServicePath), this,
                                               QDBusConnection::ExportScriptableSlots);
        if (!objectRegistered_) {
            return "cannot export " + std::string(kMenuServicePath) + " on the session bus";
        }
    }
    if (!bus.registerService(serviceName)) {
        return "cannot take the name " + serviceName.toStdString() +
               " on the session bus: " + bus.lastError().message().toStdString();
    }
    // Recorded only on success, so the destructor does not try to release a name that was never
    // obtained.
    serviceName_ = serviceName;
    return std::nullopt;
}

void MenuService::ShowMenu() {
    if (showMenu_) {
        showMenu_();
    }
}

}  // namespace wl::desktop::qt
