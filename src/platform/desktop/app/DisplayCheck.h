#pragma once

#include <QString>
#include <optional>
#include <string>

namespace wl::desktop::app {

// Whether the X display in $DISPLAY answers, asked before the toolkit starts: without one, Qt ends
// the program with an abort and advice to reinstall it. None when it answers, or when the toolkit
// was told to use a platform other than X11 (`toolkitPlatform`, from -platform or
// QT_QPA_PLATFORM); else the line that says what is missing.
std::optional<std::string> missingDisplay(const std::optional<QString>& toolkitPlatform);

}  // namespace wl::desktop::app
