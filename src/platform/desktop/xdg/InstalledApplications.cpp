/*
 * Carries finished reads from the reader's thread to the main thread and decides when the listing
 * sees them. The reader's callback leaves the read in the shared hand-over and queues
 * readLanded(), which takes it and has `beforeHandover_` prepare for it; handOver() then makes it
 * current and calls the observers. A read thus passes from the hand-over to `newest_`,
 * `preparing_` and at last `entries_`. Lookups of names and icons use the newest read, which may
 * be ahead of the listing.
 */
#include "platform/desktop/xdg/InstalledApplications.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {

InstalledApplications::InstalledApplications(ToMainThread toMainThread,
                                             BeforeHandover beforeHandover)
    : dirs_(applicationDirs()),
      stampsAsked_(stamps()),
      toMainThread_(std::move(toMainThread)),
      beforeHandover_(std::move(beforeHandover)) {
    // The stamps were taken before this starts the first read, so a directory modified in between
    // differs from them at the next check and is read again.
    reader_ = std::make_unique<DesktopEntriesReader>(
        [dirs = dirs_, desktops = DesktopEntries::currentDesktops()] {
            return DesktopEntries::load(dirs, desktops);
        },
        [handover = handover_, this](std::shared_ptr<const DesktopEntries> entries) {
            {
                std::lock_guard lock(handover->mutex);
                handover->newest = std::move(entries);
            }
            handover->firstRead.notify_all();
            toMainThread_([weak = std::weak_ptr<Handover>(handover), this] {
                if (weak.lock()) {  // this object owns the hand-over: it is still there
                    readLanded();
                }
            });
        },
        dirs_);
}

InstalledApplications::~InstalledApplications() = default;

std::vector<std::filesystem::file_time_type> InstalledApplications::stamps() const {
    std::vector<std::filesystem::file_time_type> result;
    result.reserve(dirs_.size());
    for (const auto& dir : dirs_) {
        std::error_code error;
        const auto stamp = std::filesystem::last_write_time(dir, error);
        // A directory that cannot be examined gets a fixed stamp, so its appearing or vanishing
        // counts as a modification too.
        result.push_back(error ? std::filesystem::file_time_type::min() : stamp);
    }
    return result;
}

void InstalledApplications::readAgainIfModified() {
    auto now = stamps();
    if (now != stampsAsked_) {
        // Remembered at the ask, not when the read lands, so one change does not ask again on each
        // call made meanwhile.
        stampsAsked_ = std::move(now);
        reader_->readAgain();
    }
}

std::shared_ptr<const DesktopEntries> InstalledApplications::newestRead() {
    std::lock_guard lock(handover_->mutex);
    if (handover_->newest) {
        // Taking the read empties the slot; `newest_` keeps it for later calls.
        newest_ = std::move(handover_->newest);
    }
    return newest_ ? newest_ : entries_;
}

std::shared_ptr<const DesktopEntries> InstalledApplications::current() {
    return entries_;
}

std::shared_ptr<const DesktopEntries> InstalledApplications::firstRead() {
    {
        std::unique_lock lock(handover_->mutex);
        // `newest_` is tested as well because a read already taken has left the slot empty, and
        // the wait would then last until another read.
        handover_->firstRead.wait(
            lock, [this] { return newest_ != nullptr || handover_->newest != nullptr; });
    }
    return newestRead();
}

void InstalledApplications::readLanded() {
    const auto read = newestRead();
    // Another landing (or a wait for the first read) may have taken this read already.
    if (read == entries_ || read == preparing_) {
        return;
    }
    // Set before preparing starts, since `ready` may be called at once and handOver() compares
    // with it.
    preparing_ = read;
    if (!beforeHandover_) {
        handOver(read);
        return;
    }
    beforeHandover_(*read, [this, read] { handOver(read); });
}

void InstalledApplications::handOver(const std::shared_ptr<const DesktopEntries>& prepared) {
    if (prepared != preparing_) {  // a newer read landed meanwhile and is prepared for instead
        return;
    }
    // Cleared before the observers run, so a second `ready` for the same read does nothing.
    entries_ = std::exchange(preparing_, nullptr);
    onRead_.callAll();
}

platform::Subscription InstalledApplications::observeReads(std::function<void()> onRead) {
    return onRead_.add(std::move(onRead));
}

std::optional<std::string> InstalledApplications::applicationName(std::string_view wmInstance,
                                                                  std::string_view wmClass,
                                                                  std::string_view executable) {
    return firstRead()->applicationName(wmInstance, wmClass, executable);
}

std::optional<std::string> InstalledApplications::iconKeyOf(std::string_view name) {
    // The entry stays valid after the temporary pointer is gone, because `newest_` or `entries_`
    // still holds the read.
    const DesktopEntry* entry = newestRead()->entryNamed(name);
    if (entry == nullptr || entry->icon.empty()) {
        return std::nullopt;
    }
    return std::string(entry->icon);
}

bool InstalledApplications::anyApplicationsDirectory() const {
    return std::any_of(dirs_.begin(), dirs_.end(), [](const auto& dir) {
        std::error_code error;
        return std::filesystem::is_directory(dir, error);
    });
}

}  // namespace wl::desktop::xdg
