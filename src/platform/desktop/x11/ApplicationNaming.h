#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Pid.h"

namespace wl::desktop::x11 {

// Finds the name the desktop shows for an application (its desktop entry's Name) from its
// window's WM_CLASS instance and class and its executable's file name. None when no entry
// matches.
using ApplicationNamer = std::function<std::optional<std::string>(
    std::string_view wmInstance, std::string_view wmClass, std::string_view executable)>;

// The file name of the program a process runs; empty when it cannot be told.
std::string executableOf(platform::Pid pid);

// The name a running application is shown under: the desktop entry's name, else the WM_CLASS
// class, else none.
std::optional<std::string> applicationDisplayName(const ApplicationNamer& namer,
                                                  std::string_view wmInstance,
                                                  std::string_view wmClass,
                                                  std::string_view executable);

// A running application's name, worked out when it is first wanted rather than when its window
// appears: at start-up the windows are read before the installed applications are.
using DeferredName = std::function<std::optional<std::string>()>;
DeferredName deferredDisplayName(ApplicationNamer namer, std::string wmInstance,
                                 std::string wmClass, std::string executable);

}  // namespace wl::desktop::x11
