/*
 * Splits a button layout at its colon and looks for the close button in the left part first, then
 * in the right.
 */
#include "platform/desktop/wayland/ButtonLayout.h"

namespace wl::desktop::wayland {

namespace {

// Compares whole names between commas: "minimize,close" matches at the second name, "closed" does
// not match.
bool listsClose(std::string_view buttons) {
    while (!buttons.empty()) {
        const auto comma = buttons.find(',');
        if (buttons.substr(0, comma) == "close") {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        buttons.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::optional<x11::CloseButtonSide> closeButtonSideOf(std::string_view buttonLayout) {
    // Without a colon, the whole text counts as the left part.
    const auto colon = buttonLayout.find(':');
    if (listsClose(buttonLayout.substr(0, colon))) {
        return x11::CloseButtonSide::Left;
    }
    if (colon != std::string_view::npos && listsClose(buttonLayout.substr(colon + 1))) {
        return x11::CloseButtonSide::Right;
    }
    return std::nullopt;
}

}  // namespace wl::desktop::wayland
