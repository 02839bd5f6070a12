#include "platform/desktop/app/NoLaunchedSessionBus.h"

#include <dbus/dbus.h>

#include <cstdlib>

#include "platform/desktop/xdg/SessionBusAddress.h"

namespace wl::desktop::app {

namespace {

// An address of a transport no D-Bus library has: connecting to it fails at once, touching
// nothing.
constexpr const char* kNowhere = "wickerlane-found-no-session-bus:";

}  // namespace

void keepDBusLibraryFromLaunchingABus() {
    if (xdg::sessionBusAddress()) {
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNowhere, 1);
    // The first ask for a bus makes the library read the addresses of all of them.
    DBusError error;
    dbus_error_init(&error);
    if (DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    dbus_error_free(&error);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace wl::desktop::app
