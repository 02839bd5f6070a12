/*
 * Keeps a set of inotify watches matched to the applications directories and boils their events
 * down to one answer: something relevant changed or not. Each call to watch builds a new table
 * from descriptor to meaning, drops watches no longer in it and swaps it in; takeChanges drains
 * the queue and judges each event against that table. The table does not follow the file system by
 * itself, so after a reported change watch has to run again to cover new folders.
 */
#include "platform/desktop/xdg/ApplicationDirsWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <system_error>

#include "platform/desktop/xdg/DesktopEntryFiles.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;

// A folder entries are read from: an entry or a folder made, removed, renamed or written, and the
// folder itself going. IN_MASK_ADD, since the same folder can also be on the way to another
// directory.
constexpr std::uint32_t kEntriesFolderEvents = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE |
                                               IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                               IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// A folder on the way to a directory not there yet: the next folder made or moved in.
constexpr std::uint32_t kOnTheWayEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_ADD;

}  // namespace

ApplicationDirsWatch::ApplicationDirsWatch()
    : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

ApplicationDirsWatch::~ApplicationDirsWatch() {
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

void ApplicationDirsWatch::watch(const std::vector<fs::path>& dirs) {
    if (inotify_ < 0) {
        return;
    }
    // Built beside the old table, so that a folder still wanted keeps its watch and descriptor
    // without a gap.
    std::unordered_map<int, Watched> watched;
    for (const fs::path& dir : dirs) {
        if (std::error_code error; fs::is_directory(dir, error)) {
            desktopEntryFiles(dir, [this, &watched](const fs::path& folder) {
                watchEntriesFolder(folder, watched);
            });
        } else {
            watchTheWayTo(dir, watched);
        }
    }
    // Removal comes after all additions. Each removal queues an IN_IGNORED event, which matters()
    // later discards because the descriptor is no longer in the table.
    for (const auto& [descriptor, what] : watched_) {
        if (!watched.contains(descriptor)) {
            ::inotify_rm_watch(inotify_, descriptor);
        }
    }
    watched_ = std::move(watched);
}

void ApplicationDirsWatch::watchEntriesFolder(const fs::path& folder,
                                              std::unordered_map<int, Watched>& watched) {
    const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kEntriesFolderEvents);
    if (descriptor >= 0) {
        // inotify returns the same descriptor for a folder already watched, so one record can be
        // both an entries folder and a step on the way elsewhere.
        watched[descriptor].entries = true;
    }
}

void ApplicationDirsWatch::watchTheWayTo(const fs::path& missing,
                                         std::unordered_map<int, Watched>& watched) {
    fs::path next = missing;
    // Climbs until a folder can be watched. If /a/b/applications is missing and only /a exists,
    // /a/b fails, then /a is watched and "b" is awaited.
    for (fs::path folder = missing.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kOnTheWayEvents);
        if (descriptor >= 0) {
            watched[descriptor].awaited.insert(next.filename().string());
            return;
        }
        // The root is its own parent, so without this check the climb would never end.
        if (folder == folder.root_path()) {
            return;
        }
        next = folder;
    }
}

bool ApplicationDirsWatch::takeChanges() {
    if (inotify_ < 0) {
        return false;
    }
    bool changed = false;
    alignas(inotify_event) std::array<char, 16384> buffer;
    while (true) {
        const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
        if (length <= 0) {
            return changed;  // EAGAIN: all taken
        }
        for (ssize_t at = 0; at < length;) {
            // Copied out of the byte buffer; the name follows the fixed part, and its length
            // includes padding, so the step below lands on the next event.
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = event.len > 0 ? buffer.data() + at + sizeof event : "";
            // Once a change is found the rest is no longer judged, but reading goes on so that the
            // descriptor does not stay readable.
            changed = changed || matters(event.wd, event.mask, name);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

bool ApplicationDirsWatch::matters(int descriptor, std::uint32_t mask, const char* name) const {
    // An overflow event belongs to no watch, so it has to be caught before the lookup.
    if ((mask & IN_Q_OVERFLOW) != 0) {
        return true;
    }
    const auto found = watched_.find(descriptor);
    if (found == watched_.end()) {
        return false;  // a watch given up since, or its removal
    }
    const Watched& what = found->second;
    if (what.awaited.contains(name)) {
        return true;
    }
    if (!what.entries) {
        return false;
    }
    const std::string_view file = name;
    // A subfolder may bring or take entries with it, so any folder event counts whatever its name;
    // for plain files only the suffix decides.
    return (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_ISDIR)) != 0 ||
           file.ends_with(".desktop");
}

}  // namespace wl::desktop::xdg
