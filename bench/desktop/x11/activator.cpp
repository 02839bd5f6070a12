// Makes two windows active in turn, as people do it, for the activation benchmark: with a click
// inside the window ("click"), or with the request a taskbar sends (_NET_ACTIVE_WINDOW, "request").
// Each activation ends when the window manager names the window active (seen by its property
// change), so the next one starts only once this one is done; nothing else is sent. "place" comes
// first, outside what is measured: it moves the two windows apart and brings them to the front, so
// that each click lands on its window, and leaves the second one active.
//
//   wickerlane-activator place WINDOW1 WINDOW2
//   wickerlane-activator click|request ACTIVATIONS WINDOW1 WINDOW2     (ids in decimal or 0x hex)
//
// Exits 1 when an activation did not happen within the desktop tests' event timeout.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/XDriver.h"

namespace {

using wl::test::XDriver;

enum class Activation { Click, Request };

bool activate(XDriver& x, Activation how, xcb_window_t window) {
    if (how == Activation::Click) {
        const auto frame = x.frameOf(window);
        if (!frame) {
            return false;
        }
        // The middle of the frame lies in the client area: a click there is a click on the window.
        x.clickLeft(frame->centerX(), frame->centerY());
    } else {
        x.requestActivate(window);
    }
    return x.waitForActive(window);
}

xcb_window_t windowOf(const char* id) {
    return static_cast<xcb_window_t>(std::strtoul(id, nullptr, 0));
}

int place(XDriver& x, const xcb_window_t (&windows)[2]) {
    const int columns[] = {40, 640};
    for (int i = 0; i < 2; ++i) {
        x.requestMove(windows[i], columns[i], 60);
        if (!x.waitForFrameAt(windows[i], columns[i], 60) ||
            !activate(x, Activation::Request, windows[i])) {
            std::fprintf(stderr, "window 0x%x could not be placed in front\n", windows[i]);
            return 1;
        }
    }
    return 0;
}

int alternate(XDriver& x, Activation how, long activations, const xcb_window_t (&windows)[2]) {
    for (long i = 0; i < activations; ++i) {
        const xcb_window_t window = windows[i % 2];
        if (!activate(x, how, window)) {
            std::fprintf(stderr, "activation %ld of window 0x%x did not happen\n", i, window);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    const std::string verb = argc > 1 ? argv[1] : "";
    const bool placing = verb == "place" && argc == 4;
    const bool activating = (verb == "click" || verb == "request") && argc == 5;
    if (display == nullptr || (!placing && !activating)) {
        std::fputs(
            "usage: wickerlane-activator place WINDOW1 WINDOW2\n"
            "       wickerlane-activator click|request ACTIVATIONS WINDOW1 WINDOW2\n",
            stderr);
        return 2;
    }
    XDriver x(display);
    x.watchRoot();
    if (placing) {
        return place(x, {windowOf(argv[2]), windowOf(argv[3])});
    }
    const Activation how = verb == "click" ? Activation::Click : Activation::Request;
    return alternate(x, how, std::strtol(argv[2], nullptr, 0),
                     {windowOf(argv[3]), windowOf(argv[4])});
}
