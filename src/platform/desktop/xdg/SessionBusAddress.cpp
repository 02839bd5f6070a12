/*
 * Takes the session bus address from the environment or builds it from the socket in the runtime
 * directory, without connecting to it.
 */
#include "platform/desktop/xdg/SessionBusAddress.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace wl::desktop::xdg {

std::optional<std::string> sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return std::nullopt;
    }
    const std::string path = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        return std::nullopt;
    }
    // Escaped because characters such as ',' and ';' separate parts of a D-Bus address and may
    // occur in a path.
    gchar* escaped = g_dbus_address_escape_value(path.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

}  // namespace wl::desktop::xdg
