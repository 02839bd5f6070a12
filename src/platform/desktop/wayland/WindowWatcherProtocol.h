#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/desktop/wayland/LastClick.h"
#include "platform/desktop/wayland/ShellWindow.h"

typedef struct _GVariant GVariant;

namespace wl::desktop::wayland {

// dev.wickerlane.WindowWatcher1, the interface of Wickerlane's GNOME Shell extension (its
// definition is the XML file beside the extension's code).
inline constexpr const char* kWatcherBusName = "dev.wickerlane.WindowWatcher";
inline constexpr const char* kWatcherObjectPath = "/dev/wickerlane/WindowWatcher";
inline constexpr const char* kWatcherInterface = "dev.wickerlane.WindowWatcher1";
inline constexpr std::uint32_t kWatcherRevision = 1;
inline constexpr const char* kShellExtensionUuid = "wickerlane@wickerlane.dev";

// What Subscribe answers: the state when the subscription began; every signal after it is newer.
struct ShellSnapshot {
    std::uint32_t revision = 0;
    std::vector<ShellWindow> windows;
    WindowId focusWindow = 0;  // 0 when none
    platform::Size desktopSize;
};

// Each parser answers none when the value does not have the interface's type.
std::optional<ShellSnapshot> snapshotFrom(GVariant* reply);
// What GetWindows answers.
std::optional<std::vector<ShellWindow>> windowsFrom(GVariant* reply);
// The body of WindowChanged.
std::optional<ShellWindow> changedWindowFrom(GVariant* parameters);
// The body of LeftPress.
std::optional<LeftPress> leftPressFrom(GVariant* parameters);

struct WindowClosing {
    WindowId window = 0;
    std::uint32_t inputSerial = 0;
    MonotonicTime time{0};
};
std::optional<WindowClosing> windowClosingFrom(GVariant* parameters);

struct LeftRelease {
    std::uint32_t inputSerial = 0;
    MonotonicTime time{0};
};
std::optional<LeftRelease> leftReleaseFrom(GVariant* parameters);

// The body of FocusWindowChanged.
std::optional<WindowId> focusWindowFrom(GVariant* parameters);
// The body of DesktopSizeChanged.
std::optional<platform::Size> desktopSizeFrom(GVariant* parameters);
// The body of StatusIconActivated.
std::optional<platform::Point> menuOriginFrom(GVariant* parameters);

}  // namespace wl::desktop::wayland
