#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HandlerList.h"
#include "platform/Subscription.h"
#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/DesktopEntriesReader.h"

struct _GAppInfoMonitor;

namespace wl::desktop::xdg {

// The session's installed applications, read on a thread of their own (desktop/xdg's
// DesktopEntriesReader) and handed to the main thread as a finished list, so that the main thread
// never parses desktop entries. They are read at construction and again only after they changed:
// GIO's application monitor says when (delivered through the main thread's GLib main context,
// which Qt's event loop runs), and as a fallback an applications directory that was modified since
// the last read. Main thread only, apart from the reader's hand-over.
class InstalledApplications {
public:
    // Queues work on the main thread; callable from any thread.
    using ToMainThread = std::function<void(std::function<void()>)>;

    // Starts the first read.
    explicit InstalledApplications(ToMainThread toMainThread);
    ~InstalledApplications();
    InstalledApplications(const InstalledApplications&) = delete;
    InstalledApplications& operator=(const InstalledApplications&) = delete;

    // The newest entries that were read: none before the first read has finished. Never waits.
    std::shared_ptr<const DesktopEntries> current();
    // Asks for a read when an applications directory was modified since the last ask (GIO's
    // monitor reports later, or not at all for a directory created after it started).
    void readAgainIfModified();
    // Waits until the first read has finished, and gives it (for callers that cannot do with less).
    std::shared_ptr<const DesktopEntries> firstRead();
    // Calls `onRead` on the main thread after each read has finished and `current()` gives it.
    platform::Subscription observeReads(std::function<void()> onRead);

    // The desktop entry's name for a running application, none when no entry matches. Waits for
    // the first read if it has not finished yet, so that an application is always named from its
    // entry (the first application is named a second after start-up, long after the read).
    std::optional<std::string> applicationName(std::string_view wmInstance,
                                               std::string_view wmClass,
                                               std::string_view executable);
    // The icon key (theme name or path) of the entry shown under `name`; none without one, and
    // none before the first read has finished.
    std::optional<std::string> iconKeyOf(std::string_view name);

    // Whether any applications directory exists at all.
    bool anyApplicationsDirectory() const;

private:
    // What the reader's thread hands over; shared so that a hand-over queued while this object
    // goes away finds nothing to touch.
    struct Handover {
        std::mutex mutex;
        std::condition_variable firstRead;
        std::shared_ptr<const DesktopEntries> newest;
    };

    static void onChanged(_GAppInfoMonitor* monitor, void* self);
    std::vector<std::filesystem::file_time_type> stamps() const;
    void readLanded();
    void adoptNewest();

    std::vector<std::filesystem::path> dirs_;
    std::vector<std::filesystem::file_time_type> stampsAsked_;
    std::shared_ptr<const DesktopEntries> entries_ = std::make_shared<const DesktopEntries>();
    bool anyRead_ = false;  // whether entries_ comes from a read
    platform::HandlerList<> onRead_;
    ToMainThread toMainThread_;
    std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
    _GAppInfoMonitor* monitor_ = nullptr;
    unsigned long changedHandler_ = 0;
    std::unique_ptr<DesktopEntriesReader> reader_;  // last: its thread stops first
};

}  // namespace wl::desktop::xdg
