#pragma once

namespace wl::desktop::app {

// On a session without a D-Bus session bus (desktop/xdg's sessionBusAddress finds none), the
// D-Bus library Qt uses would start one for the X display (dbus-launch --autolaunch) the first
// time anything asks for the session bus: Qt does when it makes the tray icon, and waits on the
// main thread until the new bus answers, or for as long as the launch hangs. Wickerlane uses no
// bus it did not find, so the library is told here that the session bus is nowhere. It reads the
// address once and keeps it; the environment is put back at once, so that programs Wickerlane
// opens look for a bus the way they would have. Call before any thread starts (the environment is
// changed for a moment). Does nothing when the session has a bus.
void keepDBusLibraryFromLaunchingABus();

}  // namespace wl::desktop::app
