#pragma once

#include <string>

#include "platform/Workspace.h"

namespace wl::watch {

// The name an application is watched and shown under: its localized name, or "Unknown" when it
// has none.
std::string displayName(const platform::RunningApplication& app);

}  // namespace wl::watch
