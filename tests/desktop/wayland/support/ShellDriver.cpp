/*
 * Turns the steps of a test into blocking D-Bus calls to the driver object inside the Shell. Each
 * call returns only after its reply, so steps reach the driver in the order written, and a failed
 * one throws from SessionBus::call(). The list of windows comes from the extension's watcher
 * interface instead, decoded with the platform code's own function. Points on title bars are
 * computed here from a window's rectangles, without asking the Shell.
 */
#include "support/ShellDriver.h"

#include <gio/gio.h>

#include "platform/desktop/wayland/WindowWatcherProtocol.h"

namespace wl::test {

namespace {

constexpr const char* kDriverPath = "/dev/wickerlane/ShellTestDriver";
constexpr const char* kDriverInterface = "dev.wickerlane.ShellTestDriver1";
// Mutter's title-bar buttons (Adwaita) sit this far apart, centre to centre.
constexpr double kButtonPitch = 33;

}  // namespace

// For methods whose reply carries nothing the test needs. The reply still has to be released, and
// floating `parameters` are consumed by the call.
void ShellDriver::callDriver(const char* method, GVariant* parameters) {
    g_variant_unref(bus_.call(kBusName, kDriverPath, kDriverInterface, method, parameters));
}

void ShellDriver::movePointer(double x, double y) {
    callDriver("MovePointer", g_variant_new("(dd)", x, y));
}

void ShellDriver::pressButton(unsigned button) {
    callDriver("PressButton", g_variant_new("(u)", button));
}

void ShellDriver::releaseButton(unsigned button) {
    callDriver("ReleaseButton", g_variant_new("(u)", button));
}

// The move is answered before the press is sent, so the press happens at the new position.
void ShellDriver::click(double x, double y) {
    movePointer(x, y);
    pressButton();
    releaseButton();
}

void ShellDriver::waitForWindowAt(double x, double y, desktop::wayland::WindowId window) {
    // The format "t" reads exactly 64 bits from the variable arguments, hence the cast. The
    // waiting takes place in the driver, so the call timeout of SessionBus bounds it.
    callDriver("WaitForWindowAt", g_variant_new("(ddt)", x, y, static_cast<guint64>(window)));
}

void ShellDriver::waitForOwnerAt(double x, double y, pid_t pid) {
    callDriver("WaitForOwnerAt", g_variant_new("(ddu)", x, y, static_cast<guint32>(pid)));
}

platform::Rect ShellDriver::statusIcon() {
    GVariant* reply =
        bus_.call(kBusName, kDriverPath, kDriverInterface, "WaitForStatusIcon", nullptr);
    // The reply is a tuple holding one struct of four 32-bit integers, hence the doubled
    // parentheses in the format.
    gint32 x = 0, y = 0, width = 0, height = 0;
    g_variant_get(reply, "((iiii))", &x, &y, &width, &height);
    g_variant_unref(reply);
    return {{double(x), double(y)}, {double(width), double(height)}};
}

void ShellDriver::pressKey(unsigned keyval) {
    callDriver("PressKey", g_variant_new("(u)", keyval));
}

void ShellDriver::releaseKey(unsigned keyval) {
    callDriver("ReleaseKey", g_variant_new("(u)", keyval));
}

// The modifier goes down first and comes up last, so it is held for the whole stroke of the other
// key.
void ShellDriver::pressCombination(unsigned modifier, unsigned keyval) {
    pressKey(modifier);
    pressKey(keyval);
    releaseKey(keyval);
    releaseKey(modifier);
}

void ShellDriver::screenshot(const std::string& path) {
    callDriver("Screenshot", g_variant_new("(s)", path.c_str()));
}

std::map<std::string, std::string> ShellDriver::environment() {
    GVariant* reply = bus_.call(kBusName, kDriverPath, kDriverInterface, "GetEnvironment", nullptr);
    std::map<std::string, std::string> environment;
    GVariantIter* entries = nullptr;
    g_variant_get(reply, "(a{ss})", &entries);
    const gchar* key = nullptr;
    const gchar* value = nullptr;
    // "&s" lends pointers into the reply, so the strings are copied into the map before the reply
    // is released. The iterator was allocated by g_variant_get and is freed separately.
    while (g_variant_iter_next(entries, "{&s&s}", &key, &value)) {
        environment[key] = value;
    }
    g_variant_iter_free(entries);
    g_variant_unref(reply);
    return environment;
}

bool ShellDriver::isMinimized(desktop::wayland::WindowId window) {
    GVariant* reply = bus_.call(kBusName, kDriverPath, kDriverInterface, "IsMinimized",
                                g_variant_new("(t)", static_cast<guint64>(window)));
    gboolean minimized = FALSE;
    g_variant_get(reply, "(b)", &minimized);
    g_variant_unref(reply);
    return minimized;
}

std::vector<desktop::wayland::ShellWindow> ShellDriver::windowsOf(pid_t pid) {
    GVariant* reply =
        bus_.call(desktop::wayland::kWatcherBusName, desktop::wayland::kWatcherObjectPath,
                  desktop::wayland::kWatcherInterface, "GetWindows", nullptr);
    // A reply that cannot be decoded becomes an empty list, which looks the same as a process
    // without windows.
    auto windows =
        desktop::wayland::windowsFrom(reply).value_or(std::vector<desktop::wayland::ShellWindow>{});
    g_variant_unref(reply);
    std::erase_if(windows, [pid](const auto& window) { return window.pid != pid; });
    return windows;
}

std::pair<double, double> ShellDriver::titleBarButton(const desktop::wayland::ShellWindow& window,
                                                      int fromEnd) {
    // The title bar is the strip between the frame's top and the client area's top, and the last
    // button is taken to be centred half that height from the right edge. With a frame at (100,
    // 50), 800 wide, and a client area starting at y 87, the bar is 37 high: fromEnd 0 gives
    // (881.5, 68.5) and fromEnd 1 gives (848.5, 68.5). If both tops coincide, the result is the
    // frame's top right corner.
    const double titleBar = window.clientArea.origin.y - window.frame.origin.y;
    const double right = window.frame.origin.x + window.frame.size.width;
    return {right - titleBar / 2 - fromEnd * kButtonPitch, window.frame.origin.y + titleBar / 2};
}

}  // namespace wl::test

namespace wl::test {

std::pair<double, double> ShellDriver::firstTitleBarButton(
    const desktop::wayland::ShellWindow& window) {
    // The mirror image of titleBarButton() for a layout with buttons on the left; the same example
    // window gives (118.5, 68.5).
    const double titleBar = window.clientArea.origin.y - window.frame.origin.y;
    return {window.frame.origin.x + titleBar / 2, window.frame.origin.y + titleBar / 2};
}

}  // namespace wl::test
