/*
 * Answers with the kept layout while the window manager's name and its announced settings file
 * match and no change notification has cleared it; otherwise it watches the sources, reads the
 * layout and keeps it.
 */
#include "platform/desktop/x11/WatchedTitleLayout.h"

#include <utility>

namespace wl::desktop::x11 {

WatchedTitleLayout::WatchedTitleLayout(DesktopRunLoop& loop,
                                       std::function<std::string()> openboxConfigFile)
    : settings_(std::move(openboxConfigFile)), watch_(loop, [this] { kept_.reset(); }) {}

TitleLayout WatchedTitleLayout::layoutOf(std::string_view windowManagerName) {
    std::string announcedFile = settings_.announcedFileOf(windowManagerName);
    if (kept_ && kept_->windowManagerName == windowManagerName &&
        kept_->announcedFile == announcedFile) {
        return kept_->layout;
    }
    // Cleared first, so that when the new watch fails, no layout stays behind for a later call to
    // match.
    kept_.reset();
    // Watched before the read: a change while reading is reported, never missed.
    const bool watched = watch_.watch(settings_.sourcesOf(windowManagerName));
    const TitleLayout layout = settings_.layoutOf(windowManagerName);
    if (watched) {
        kept_ = Kept{std::string(windowManagerName), std::move(announcedFile), layout};
    }
    return layout;
}

}  // namespace wl::desktop::x11
