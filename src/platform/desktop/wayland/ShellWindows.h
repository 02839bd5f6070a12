#pragma once

#include <map>
#include <vector>

#include "platform/desktop/wayland/ShellWindow.h"

namespace wl::desktop::wayland {

// The windows GNOME Shell manages, as its extension last described them. Empty while the
// extension is not connected.
class ShellWindows {
public:
    // Replaces everything with a snapshot.
    void reset(const std::vector<ShellWindow>& windows);
    // Adds the window or updates its description; answers whether it is new.
    bool update(const ShellWindow& window);
    void remove(WindowId id);
    void clear() { windows_.clear(); }

    // The window with this id, or null.
    const ShellWindow* find(WindowId id) const;
    // The windows of process `pid` that the user closes as windows, in the order the Shell first
    // showed them.
    std::vector<const ShellWindow*> windowsOf(platform::Pid pid) const;
    const std::map<WindowId, ShellWindow>& all() const { return windows_; }

private:
    // Ids grow with every new window, so their order is the order the Shell first saw them.
    std::map<WindowId, ShellWindow> windows_;
};

}  // namespace wl::desktop::wayland
