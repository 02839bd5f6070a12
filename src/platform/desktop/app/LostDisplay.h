#pragma once

#include <string>

namespace wl::desktop::app {

// Losing the X display ends Wickerlane with one line on standard error and exit status 1, whichever
// part notices first.
//
// Our own X connection reports the loss through report(), and the program then quits the ordinary
// way. But the toolkit's connection to the same server notices too, and Qt's X11 plugin (directly,
// or through Xlib's I/O error handler) ends the process with exit(1) from inside the event loop.
// exit() runs the destructors of objects with static storage while the stack still holds the
// application object: among them the application delegate, whose status menu may be an open popup,
// and closing that popup calls into Qt state that exit() has already destroyed (the segmentation
// fault of a server that goes away while the menu is open). While a LostDisplay exists, such an
// exit ends the process at once instead, after the one line; every setting is saved when it
// changes, so nothing is lost by skipping the destructors.
//
// Create it right after the QApplication (Qt installs its own Xlib handler there) and keep it
// until the application object is gone; at most one at a time.
class LostDisplay {
public:
    LostDisplay();
    ~LostDisplay();
    LostDisplay(const LostDisplay&) = delete;
    LostDisplay& operator=(const LostDisplay&) = delete;

    // Writes the line for a loss our own connection noticed, "Wickerlane <loss>" (the loss as the
    // connection words it: "lost the connection to the X server: ..."), unless a loss was reported
    // already.
    void report(const std::string& loss);
};

}  // namespace wl::desktop::app
