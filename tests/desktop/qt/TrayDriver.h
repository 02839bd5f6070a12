#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Deadline.h"
#include "support/XTestConnection.h"

namespace wl::test {

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
};

// Keysyms the tests type.
inline constexpr xcb_keycode_t kNoKeycode = 0;
enum Keysym : std::uint32_t {
    kKeyDown = 0xff54,
    kKeyRight = 0xff53,
    kKeyEscape = 0xff1b,
    kKeyEnd = 0xff57,
    kKeySpace = 0x0020,
    kKeyQ = 0x0071,
    kKeyControl = 0xffe3,
};

// The tray side of a test desktop, seen from a connection of its own: the tray host's selection,
// the icon a program embeds in it, the program's open menus, and keyboard and mouse input through
// XTEST. Every wait ends on an X event (structure changes on the root window, damage to a watched
// window) or on its deadline.
class TrayDriver {
public:
    explicit TrayDriver(const std::string& display);
    ~TrayDriver();
    TrayDriver(const TrayDriver&) = delete;
    TrayDriver& operator=(const TrayDriver&) = delete;

    // Until a tray host owns the _NET_SYSTEM_TRAY_S0 selection.
    bool waitForTrayHost(const Deadline& deadline = Deadline());
    // Whether some client owns the selection `name` now.
    bool selectionOwned(const std::string& name);
    // Until a window of process `pid` sits inside another client's window (the tray's socket).
    std::optional<xcb_window_t> waitForEmbeddedIcon(pid_t pid,
                                                    const Deadline& deadline = Deadline());
    // Clicks the icon `pid` embeds in the tray with `button` until a menu of `pid` opens, and
    // returns the icon clicked. A toolkit may replace its icon window right after docking it (when
    // the tray host came later): a click that reached the window on its way out opens nothing,
    // and is made again on the icon that took its place. Each click is prepared like
    // expectKeyboardGrab(), so waitForKeyboardGrab() then waits for the menu's grab. None when no
    // menu opened.
    std::optional<xcb_window_t> clickIconUntilMenuOpens(pid_t pid, std::uint8_t button,
                                                        const Deadline& deadline = Deadline());
    // A popup menu takes the keyboard after its window is mapped; keys typed before that go to the
    // focused window. Call before opening the menu: the window that has the focus now will be
    // told when a grab takes the focus away.
    void expectKeyboardGrab();
    // Until the keyboard was grabbed after expectKeyboardGrab().
    bool waitForKeyboardGrab(const Deadline& deadline = Deadline());
    // Until process `pid` shows at least one popup menu (`open`) or none.
    bool waitForMenu(pid_t pid, bool open, const Deadline& deadline = Deadline());
    // The topmost popup menu `pid` shows now.
    std::optional<xcb_window_t> openMenu(pid_t pid);
    // Until `pid` shows a popup menu above `menu` (a submenu opened from it); that submenu.
    std::optional<xcb_window_t> waitForMenuAbove(pid_t pid, xcb_window_t menu,
                                                 const Deadline& deadline = Deadline());

    // The top-level windows now, bottom to top.
    std::vector<xcb_window_t> topLevelWindows();
    // Until process `pid` has made a popup window (override-redirect, not a tooltip) that is not
    // among `before` and not shown: a menu prepared ahead of its opening. That window.
    std::optional<xcb_window_t> waitForHiddenPopup(pid_t pid,
                                                   const std::vector<xcb_window_t>& before,
                                                   const Deadline& deadline = Deadline());

    std::optional<WindowRect> rootGeometry(xcb_window_t window);
    // The window's pixels as the server holds them (0x00RRGGBB).
    std::vector<std::uint32_t> pixels(xcb_window_t window);
    // Until the window's pixels differ from `before`; drawing into it wakes the wait.
    bool waitForPixelsToChange(xcb_window_t window, const std::vector<std::uint32_t>& before,
                               const Deadline& deadline = Deadline());

    // XTEST input; each returns after a round trip, so the server has processed it.
    // A click moves the pointer to where it clicks, with no time between.
    void click(int x, int y, std::uint8_t button);
    void movePointer(int x, int y);
    // Moves the pointer to the bottom-left corner of the screen.
    void parkPointer();
    // Presses and releases the key, holding down `modifier` (a keysym such as kKeyControl) if
    // given.
    void typeKey(std::uint32_t keysym, std::optional<std::uint32_t> modifier = std::nullopt);
    void sync();

private:
    bool waitUntil(const std::function<bool()>& condition, const Deadline& deadline);
    xcb_atom_t atom(const char* name);
    std::optional<std::uint32_t> pidOf(xcb_window_t window);
    std::vector<xcb_atom_t> atomsOf(xcb_window_t window, xcb_atom_t property);
    std::vector<xcb_window_t> childrenOf(xcb_window_t window);
    bool isViewable(xcb_window_t window, bool* overrideRedirect = nullptr);
    xcb_keycode_t keycodeFor(std::uint32_t keysym);

    void noteEvent(const xcb_generic_event_t& event);

    XTestConnection x_;
    xcb_connection_t* const connection_;
    const xcb_window_t root_;
    bool keyboardGrabbed_ = false;
    std::uint8_t damageEvent_ = 0;
};

// Until the JSON file at `path` exists, parses, and satisfies `holds`; woken by changes to the
// file's folder (the file is replaced by rename).
bool waitForJsonFile(const std::filesystem::path& path,
                     const std::function<bool(const nlohmann::json&)>& holds,
                     const Deadline& deadline = Deadline());

}  // namespace wl::test
