#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace wl::desktop::xdg {

// Tells when the desktop entries of the applications directories may have changed, through one
// inotify descriptor: every applications directory is watched with the folders below it that
// entries are read from, and a directory that does not exist yet through the nearest folder above
// it that does, for the next folder on the way. Changes to other files there (the MIME cache, say)
// are not reported. Used by one thread at a time.
class ApplicationDirsWatch {
public:
    ApplicationDirsWatch();
    ~ApplicationDirsWatch();
    ApplicationDirsWatch(const ApplicationDirsWatch&) = delete;
    ApplicationDirsWatch& operator=(const ApplicationDirsWatch&) = delete;

    // Readable when something happened; -1 when the system gives no inotify descriptor (then no
    // change is ever reported).
    int descriptor() const { return inotify_; }

    // Watches `dirs` as they are now, in place of what was watched before. Call it before reading
    // the entries, so that a change made during the read is reported.
    void watch(const std::vector<std::filesystem::path>& dirs);

    // Takes what has happened since the last call without waiting; true when an entry may have
    // changed (or the system lost track of events).
    bool takeChanges();

private:
    // What one inotify watch stands for.
    struct Watched {
        bool entries = false;           // a folder entries are read from
        std::set<std::string> awaited;  // folders on the way to a directory not there yet
    };

    void watchEntriesFolder(const std::filesystem::path& folder,
                            std::unordered_map<int, Watched>& watched);
    void watchTheWayTo(const std::filesystem::path& missing,
                       std::unordered_map<int, Watched>& watched);
    bool matters(int descriptor, std::uint32_t mask, const char* name) const;

    int inotify_ = -1;
    std::unordered_map<int, Watched> watched_;
};

}  // namespace wl::desktop::xdg
