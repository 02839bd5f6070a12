#pragma once

#include <optional>
#include <string>

#include "platform/desktop/x11/CloseButtonGeometry.h"

typedef struct _GSettings GSettings;

namespace wl::desktop::wayland {

// The button layout GNOME's title bars follow (GSettings org.gnome.desktop.wm.preferences
// button-layout), read when asked, so a change applies from the next read on. Where the schema is
// not installed, GNOME's default layout.
class ButtonLayoutSetting {
public:
    ButtonLayoutSetting();
    ~ButtonLayoutSetting();
    ButtonLayoutSetting(const ButtonLayoutSetting&) = delete;
    ButtonLayoutSetting& operator=(const ButtonLayoutSetting&) = delete;

    std::string layout() const;
    // Where the close button is now; none when the layout has no close button.
    std::optional<x11::CloseButtonSide> closeButtonSide() const;

private:
    GSettings* settings_ = nullptr;
};

}  // namespace wl::desktop::wayland
