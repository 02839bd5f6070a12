#include "system/PermissionWatch.h"

namespace wl::system {

namespace {
constexpr double kPermissionWatchInterval = 2.0;
}  // namespace

using menu::MenuReload;

PermissionWatch::PermissionWatch(const bool& isEnabled, menu::EnableState& enableState,
                                 platform::Accessibility& accessibility, platform::RunLoop& runLoop)
    : isEnabled_(isEnabled),
      enableState_(enableState),
      accessibility_(accessibility),
      runLoop_(runLoop) {}

void PermissionWatch::watchPermissions() {
    // One watch is enough: a second would only repeat the first one's work, and every start
    // while untrusted (each activation does one) would add another for the life of the process.
    if (const auto running = watch_.lock(); running && running->isValid()) {
        return;
    }
    watch_ = runLoop_.scheduleTimer(
        kPermissionWatchInterval, platform::TimerRepeat::Repeating, [this](platform::Timer& timer) {
            if (!accessibility_.isProcessTrusted()) {
                // Rebuild only when the switch was on, so that the menu shows it going off.
                enableState_.setStatus(false, isEnabled_ ? MenuReload::Yes : MenuReload::No);
            }
            // Asked afresh: the permission may have arrived since the first question.
            if (accessibility_.isProcessTrusted()) {
                enableState_.setStatus(true, isEnabled_ ? MenuReload::No : MenuReload::Yes);
                timer.invalidate();
            }
        });
}

}  // namespace wl::system
