#pragma once

#include <cstdint>

// The names and numbers of the AT-SPI 2 D-Bus protocol that the reader speaks, as at-spi2-core
// defines them (atspi-constants.h and its interface descriptions). Kept here so that nothing but
// GIO is needed to speak it.
namespace wl::desktop::a11y::atspi {

inline constexpr const char* kBusLauncherName = "org.a11y.Bus";
inline constexpr const char* kBusLauncherPath = "/org/a11y/bus";
inline constexpr const char* kBusLauncherInterface = "org.a11y.Bus";

inline constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
inline constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
inline constexpr const char* kRegistryInterface = "org.a11y.atspi.Registry";
// Every application's root accessible, and the registry's desktop, live at this path.
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

inline constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* kComponentInterface = "org.a11y.atspi.Component";
inline constexpr const char* kObjectEventInterface = "org.a11y.atspi.Event.Object";

// Event names as the registry takes them: applications send only the events someone registered.
inline constexpr const char* kChildrenChangedEvent = "object:children-changed";
inline constexpr const char* kShowingChangedEvent = "object:state-changed:showing";
inline constexpr const char* kVisibleChangedEvent = "object:state-changed:visible";

enum class Role : std::uint32_t {
    Dialog = 16,
    Filler = 20,
    Frame = 23,
    Icon = 26,
    Image = 27,
    Label = 29,
    Panel = 39,
    PushButton = 43,
    Separator = 50,
    ToggleButton = 62,
    Window = 69,
    PushButtonMenu = 129,
};

enum class State : std::uint32_t {
    Defunct = 6,
    Iconified = 15,
    Showing = 25,
    Visible = 30,
};

// GetExtents' coordinate types. Only window-relative coordinates are asked for: GTK 4 knows no
// others, and the window system places the window.
inline constexpr std::uint32_t kCoordTypeWindow = 1;

}  // namespace wl::desktop::a11y::atspi
