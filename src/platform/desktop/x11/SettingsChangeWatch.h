#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Subscription.h"
#include "platform/desktop/DesktopRunLoop.h"
#include "platform/desktop/x11/TitleLayoutSettings.h"

typedef struct _GSettings GSettings;

namespace wl::desktop::x11 {

// Tells when a window manager's settings may have changed, so that what was read from them can be
// kept until then: inotify on the folders of the settings files (a file written in place, replaced
// by rename, removed, or created later, also in a folder that does not exist yet) and GSettings'
// change signal for a key. Reports on the main thread, from the run loop; a report may come for a
// change that leaves the settings as they were. Main thread only.
class SettingsChangeWatch {
public:
    // `onChange` is called, from the run loop, after a change of anything `watch` was given.
    SettingsChangeWatch(DesktopRunLoop& loop, std::function<void()> onChange);
    ~SettingsChangeWatch();
    SettingsChangeWatch(const SettingsChangeWatch&) = delete;
    SettingsChangeWatch& operator=(const SettingsChangeWatch&) = delete;

    // Watches `sources` from now on, in place of what was watched before. False when the files
    // cannot be watched (no inotify, or no run loop to read it): changes then go unreported.
    bool watch(const TitleLayoutSources& sources);

private:
    // An inotify watch on a folder, and the names in it that matter.
    struct FolderWatch {
        int descriptor = -1;
        std::set<std::string> names;
    };

    bool watchFiles(const std::vector<std::filesystem::path>& files);
    void addFolderWatch(const std::filesystem::path& folder, const std::string& name,
                        std::map<int, FolderWatch>& watches) const;
    void watchGSettings(const GSettingsKey& key);
    void readEvents();
    void changed();
    static void onKeyChanged(GSettings* settings, const char* key, void* self);

    std::function<void()> onChange_;
    int inotify_ = -1;
    platform::Subscription readable_;
    std::map<int, FolderWatch> folders_;  // by inotify watch descriptor
    // A GSettings object reports changes only while it lives: kept with this object.
    struct KeyWatch {
        GSettings* settings = nullptr;
        unsigned long handler = 0;
    };
    std::map<GSettingsKey, KeyWatch> keys_;
};

}  // namespace wl::desktop::x11
