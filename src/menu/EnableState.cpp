#include "menu/EnableState.h"

#include <optional>
#include <utility>

#include "core/Exclusions.h"

namespace wl::menu {

EnableState::EnableState(bool& isEnabled, std::set<std::string>& blacklistedApps,
                         const bool& updateRequired, StatusIcon& statusIcon, Catalogue& catalogue,
                         core::SettingsStore& settings, std::function<void()> setupMenu,
                         platform::RunLoop& runLoop)
    : isEnabled_(isEnabled),
      blacklistedApps_(blacklistedApps),
      updateRequired_(updateRequired),
      statusIcon_(statusIcon),
      catalogue_(catalogue),
      settings_(settings),
      setupMenu_(std::move(setupMenu)),
      runLoop_(runLoop) {}

void EnableState::setStatus(bool status, MenuReload reloadMenu) {
    // A required update keeps the behaviour off whatever is asked.
    isEnabled_ = status && !updateRequired_;
    runLoop_.dispatchAsync([this, reloadMenu] {
        if (reloadMenu == MenuReload::Yes) {
            setupMenu_();
        }
        statusIcon_.updateStatusItemIcon();
    });
    // Saved now: the stored values change before any queued work runs.
    settings_.saveSettings();
}

void EnableState::toggleSwitch(const platform::ui::Switch& sender) {
    // The switch already shows its new state; rebuilding would only replace it.
    setStatus(sender.state == platform::ui::ControlState::On, MenuReload::No);
}

void EnableState::toggleApp(const platform::ui::Switch& sender) {
    // The tag is resolved against the folder as it is now: an application removed since the
    // menu was built changes nothing.
    const std::optional<std::string> name = catalogue_.fetchAppNameByTag(sender.tag);
    if (!name) {
        return;
    }
    std::string entry = core::exclusionEntry(*name);
    if (sender.state == platform::ui::ControlState::On) {
        blacklistedApps_.insert(std::move(entry));
    } else {
        blacklistedApps_.erase(entry);
    }
    statusIcon_.updateIcon(*name);
    settings_.saveSettings();
}

}  // namespace wl::menu
