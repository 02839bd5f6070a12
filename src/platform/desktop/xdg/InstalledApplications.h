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

namespace wl::desktop::xdg {

// The session's installed applications, read on a thread of their own (desktop/xdg's
// DesktopEntriesReader) and handed to the main thread as a finished list, so that the main thread
// never parses desktop entries. They are read at construction and again only after they changed:
// the reader watches the applications directories (ApplicationDirsWatch), and as a fallback an
// applications directory that was modified since the last read asks for a read when it is listed.
// The directories and the current desktops are those of the environment at construction. A read
// that landed is handed over to the listing (`current()`, `observeReads`) only once
// `beforeHandover` has prepared for it, so that the main thread can spread work the listing will
// need over several turns of its loop. Main thread only, apart from the reader's hand-over.
class InstalledApplications {
public:
    // Queues work on the main thread; callable from any thread.
    using ToMainThread = std::function<void(std::function<void()>)>;
    // Prepares, on the main thread, for the hand-over of `read`, and calls `ready` when it may be
    // handed over: at once or in a later turn. When a newer read lands first, the older one is
    // never handed over and its `ready` does nothing. `ready` must not be called once this object
    // is gone.
    using BeforeHandover =
        std::function<void(const DesktopEntries& read, std::function<void()> ready)>;

    // Starts the first read. Without `beforeHandover` each read is handed over as it lands.
    explicit InstalledApplications(ToMainThread toMainThread, BeforeHandover beforeHandover = {});
    ~InstalledApplications();
    InstalledApplications(const InstalledApplications&) = delete;
    InstalledApplications& operator=(const InstalledApplications&) = delete;

    // The entries handed over last: none before the first read has been handed over. Never waits.
    std::shared_ptr<const DesktopEntries> current();
    // Asks for a read when an applications directory was modified since the last ask (the watch
    // reports from the reader's thread, which may not have been told yet).
    void readAgainIfModified();
    // Waits until the first read has finished, and gives the newest read, handed over or not (for
    // callers that cannot do with less).
    std::shared_ptr<const DesktopEntries> firstRead();
    // Calls `onRead` on the main thread after each hand-over, when `current()` gives the read.
    platform::Subscription observeReads(std::function<void()> onRead);

    // The desktop entry's name for a running application (from the newest read), none when no
    // entry matches. Waits for the first read if it has not finished yet, so that an application
    // is always named from its entry (the first application is named a second after start-up,
    // long after the read).
    std::optional<std::string> applicationName(std::string_view wmInstance,
                                               std::string_view wmClass,
                                               std::string_view executable);
    // The icon key (theme name or path) of the entry shown under `name` in the newest read; none
    // without one, and none before the first read has finished.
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

    std::vector<std::filesystem::file_time_type> stamps() const;
    void readLanded();
    void handOver(const std::shared_ptr<const DesktopEntries>& prepared);
    std::shared_ptr<const DesktopEntries> newestRead();

    std::vector<std::filesystem::path> dirs_;
    std::vector<std::filesystem::file_time_type> stampsAsked_;
    // What the listing has been given, and the newest read: a read being prepared for is newer.
    std::shared_ptr<const DesktopEntries> entries_ = std::make_shared<const DesktopEntries>();
    std::shared_ptr<const DesktopEntries> newest_;     // none before the first read landed
    std::shared_ptr<const DesktopEntries> preparing_;  // the read `beforeHandover_` prepares for
    platform::HandlerList<> onRead_;
    ToMainThread toMainThread_;
    BeforeHandover beforeHandover_;
    std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
    std::unique_ptr<DesktopEntriesReader> reader_;  // last: its thread stops first
};

}  // namespace wl::desktop::xdg
