#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/desktop/a11y/AccessibilityBus.h"
#include "platform/desktop/wayland/ClientDrawnCloseButtons.h"

namespace wl::desktop::wayland {

// Where `location`, read from the accessibility bus, lies on the desktop for `window`: the
// window's buffer is the surface the toolkit draws (its client-side shadow included), and the
// frame the compositor reports lies inside it by that shadow. GTK 3 reports the whole buffer as
// its accessible frame, GTK 4 the frame. None when the reading does not fit the window now.
std::optional<platform::Rect> closeButtonOnDesktop(const a11y::CloseButtonLocation& location,
                                                   const ShellWindow& window);

// The close buttons of windows that draw their own title bar, from the accessibility bus: each
// such window is followed from the moment the Shell shows it (by its owner's pid, which the
// compositor knows, and its buffer's size) until it goes; the Shell's rectangles then place the
// button, so a moved window needs nothing from the bus.
class AccessibleCloseButtons final : public ClientDrawnCloseButtons {
public:
    explicit AccessibleCloseButtons(a11y::AccessibilityBus& bus) : bus_(bus) {}

    // A window was shown, or its description changed.
    void windowChanged(const ShellWindow& window);
    void windowGone(WindowId window) { tracked_.erase(window); }
    // Every window is gone from sight (the extension went away, or it starts afresh).
    void clear() { tracked_.clear(); }

    std::optional<platform::Rect> closeButtonOf(const ShellWindow& window) override;

private:
    struct Tracked {
        std::unique_ptr<a11y::CloseButtonWatch> watch;
        std::optional<a11y::CloseButtonLocation> location;
        platform::Size surface;
    };

    a11y::AccessibilityBus& bus_;
    std::unordered_map<WindowId, Tracked> tracked_;
};

}  // namespace wl::desktop::wayland
