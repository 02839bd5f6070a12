#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>

namespace wl::desktop::qt {

// A second start's side: asks the Wickerlane that already runs to open its status menu through
// MenuService. Waits up to `patience` for the running one to take its name on the bus, since a
// start right after another may come before the first is ready. Needs the application object.
// None when the menu was asked for; else why it could not be.
std::optional<std::string> askRunningInstanceToShowMenu(const QString& serviceName,
                                                        std::chrono::milliseconds patience);

}  // namespace wl::desktop::qt
