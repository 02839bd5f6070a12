/*
 * Matches the type string exactly, so "utility" or an empty type does not count.
 */
#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

bool countsAsWindow(const ShellWindow& window) {
    return window.type == "normal" || window.type == "dialog" || window.type == "modal_dialog";
}

}  // namespace wl::desktop::wayland
