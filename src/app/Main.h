#pragma once

#include "platform/Platform.h"

namespace wl::app {

class AppDelegate;

// The process entry on a given platform: creates the delegate, installs it and runs the event
// loop. Returns the loop's exit status.
int main(platform::Platform& platform);

// The delegate `main` created (null before the first call). Owned by this module for the life of
// the process.
AppDelegate* delegate();

// Destroys the delegate `main` created; for tests and the scenario runner, which start many
// desktops in one process.
void destroyDelegate();

}  // namespace wl::app
