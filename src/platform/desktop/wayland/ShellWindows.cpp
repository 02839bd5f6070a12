/*
 * Keeps the Shell's latest window descriptions in a map ordered by id, and answers lookups with
 * pointers into that map. Such a pointer holds through an update of the same window, but not past
 * its removal, a reset or a clear.
 */
#include "platform/desktop/wayland/ShellWindows.h"

namespace wl::desktop::wayland {

void ShellWindows::reset(const std::vector<ShellWindow>& windows) {
    windows_.clear();
    for (const ShellWindow& window : windows) {
        windows_.insert_or_assign(window.id, window);
    }
}

bool ShellWindows::update(const ShellWindow& window) {
    return windows_.insert_or_assign(window.id, window).second;
}

void ShellWindows::remove(WindowId id) {
    windows_.erase(id);
}

const ShellWindow* ShellWindows::find(WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

std::vector<const ShellWindow*> ShellWindows::windowsOf(platform::Pid pid) const {
    std::vector<const ShellWindow*> result;
    // Pid 0 marks an unknown owner; matching on it would lump unrelated windows together.
    if (pid <= 0) {
        return result;
    }
    for (const auto& [id, window] : windows_) {
        if (window.pid == pid && countsAsWindow(window)) {
            result.push_back(&window);
        }
    }
    return result;
}

}  // namespace wl::desktop::wayland
