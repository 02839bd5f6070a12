#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/wayland/ShellWindow.h"
#include "support/SessionBus.h"

namespace wl::test {

// The test's hands and eyes in the Shell: the test driver of the tests' extension build (a
// virtual pointer and keyboard, screenshots, window states) and Wickerlane's own window watcher.
class ShellDriver {
public:
    static constexpr const char* kBusName = "dev.wickerlane.ShellTestDriver";

    explicit ShellDriver(SessionBus& bus) : bus_(bus) {}

    void movePointer(double x, double y);
    void pressButton(unsigned button = 1);
    void releaseButton(unsigned button = 1);
    // Moves there, then presses and releases the primary button.
    void click(double x, double y);
    // Waits until a press at (x, y) would go to `window` (it is on screen there, on top).
    void waitForWindowAt(double x, double y, desktop::wayland::WindowId window);
    // Waits until the window at (x, y), menus included, belongs to `pid`; 0: until none is there.
    void waitForOwnerAt(double x, double y, pid_t pid);
    // Waits until Wickerlane's icon is in the top bar, and answers where.
    platform::Rect statusIcon();
    void pressKey(unsigned keyval);
    void releaseKey(unsigned keyval);
    // Holds `modifier` while pressing and releasing `keyval`.
    void pressCombination(unsigned modifier, unsigned keyval);
    void screenshot(const std::string& path);
    // DISPLAY, XAUTHORITY and WAYLAND_DISPLAY as the Shell set them for its programs.
    std::map<std::string, std::string> environment();
    bool isMinimized(desktop::wayland::WindowId window);

    // The windows of a process, as Wickerlane's extension describes them.
    std::vector<desktop::wayland::ShellWindow> windowsOf(pid_t pid);
    // The middle of the title bar's button `fromEnd` places from its right end (0: the last one).
    static std::pair<double, double> titleBarButton(const desktop::wayland::ShellWindow& window,
                                                    int fromEnd);
    // The middle of the title bar's first button at its left end.
    static std::pair<double, double> firstTitleBarButton(
        const desktop::wayland::ShellWindow& window);

private:
    void callDriver(const char* method, GVariant* parameters);

    SessionBus& bus_;
};

}  // namespace wl::test
