#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace wl::desktop::qt {

// The name on the session bus under which the Wickerlane of one display answers: only one runs per
// display, and a start on another display must not open a menu on this one.
// "dev.wickerlane.Wickerlane.display_0" for ":0"; "dev.wickerlane.Wickerlane" without a display.
QString menuServiceName(const std::optional<std::string>& display);
inline constexpr const char* kMenuServicePath = "/dev/wickerlane/Wickerlane";
inline constexpr const char* kMenuServiceInterface = "dev.wickerlane.Wickerlane";

// Whether this session has a bus to use (desktop/xdg's sessionBusAddress). Without one nothing
// connects: a bus the D-Bus library started would be one for nobody else to find.
bool hasSessionBus();

// The running Wickerlane's side of a second start: it owns the service name on the session bus
// and opens the status menu when the method ShowMenu is called. The session bus only lets
// processes of this user call it.
class MenuService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.wickerlane.Wickerlane")

public:
    explicit MenuService(std::function<void()> showMenu);
    // Gives the name and the object up again.
    ~MenuService() override;

    // Exports the object and takes `serviceName`. None on success; else why not (no session bus,
    // the name is taken).
    std::optional<std::string> publish(const QString& serviceName);

public Q_SLOTS:
    // Opens the status menu.
    Q_SCRIPTABLE void ShowMenu();

private:
    std::function<void()> showMenu_;
    QString serviceName_;
    bool objectRegistered_ = false;
};

}  // namespace wl::desktop::qt
