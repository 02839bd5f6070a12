/*
 * Follows windows that draw their own title bar, with one accessibility watch for each, and turns
 * the location last reported into a desktop rectangle. windowChanged starts, resizes or drops the
 * watch, whose callback stores the location under the window's id. closeButtonOf then combines
 * that location with the window's present rectangles.
 */
#include "platform/desktop/wayland/AccessibleCloseButtons.h"

#include <algorithm>
#include <cmath>

namespace wl::desktop::wayland {

namespace {

// Never negative: a frame edge outside the buffer counts as no shadow, and the cast to unsigned
// stays defined.
std::uint32_t pixelsBetween(double outer, double inner) {
    return static_cast<std::uint32_t>(std::max(0.0, std::round(inner - outer)));
}

bool drawsOwnTitleBar(const ShellWindow& window) {
    return !window.decorated && window.pid > 0 && countsAsWindow(window);
}

}  // namespace

std::optional<platform::Rect> closeButtonOnDesktop(const a11y::CloseButtonLocation& location,
                                                   const ShellWindow& window) {
    const platform::Rect& buffer = window.buffer;
    const platform::Rect& frame = window.frame;
    // Left, right, top, bottom. A buffer from x 74 to 926 around a frame from 100 to 900 gives 26
    // on the left and 26 on the right.
    const a11y::Insets shadow{
        pixelsBetween(buffer.origin.x, frame.origin.x),
        pixelsBetween(frame.origin.x + frame.size.width, buffer.origin.x + buffer.size.width),
        pixelsBetween(buffer.origin.y, frame.origin.y),
        pixelsBetween(frame.origin.y + frame.size.height, buffer.origin.y + buffer.size.height)};
    const auto button = a11y::buttonInSurface(location, buffer.size, shadow);
    if (!button) {
        return std::nullopt;
    }
    return platform::Rect{{buffer.origin.x + button->origin.x, buffer.origin.y + button->origin.y},
                          button->size};
}

void AccessibleCloseButtons::windowChanged(const ShellWindow& window) {
    // A followed window may stop qualifying, for example once it is decorated; erasing its entry
    // destroys the watch too.
    if (!drawsOwnTitleBar(window)) {
        tracked_.erase(window.id);
        return;
    }
    const auto it = tracked_.find(window.id);
    if (it != tracked_.end()) {
        if (it->second.surface != window.buffer.size) {
            it->second.surface = window.buffer.size;
            it->second.watch->surfaceResized(window.buffer.size);
        }
        return;
    }
    // The entry exists before the watch starts, so a callback made during that call finds it. The
    // callback looks the id up again because the entry may be gone by then.
    Tracked& tracked = tracked_[window.id];
    tracked.surface = window.buffer.size;
    tracked.watch =
        bus_.watch({window.pid, window.buffer.size},
                   [this, id = window.id](std::optional<a11y::CloseButtonLocation> location) {
                       // Window ids are never reused within a session: no other window can be
                       // meant.
                       if (const auto found = tracked_.find(id); found != tracked_.end()) {
                           found->second.location = location;
                       }
                   });
}

std::optional<platform::Rect> AccessibleCloseButtons::closeButtonOf(const ShellWindow& window) {
    const auto it = tracked_.find(window.id);
    if (it == tracked_.end() || !it->second.location) {
        return std::nullopt;
    }
    const auto button = closeButtonOnDesktop(*it->second.location, window);
    if (!button) {
        // Read before the window took its present size: read again, ready for a later rebuild.
        it->second.watch->refresh();
    }
    return button;
}

}  // namespace wl::desktop::wayland
