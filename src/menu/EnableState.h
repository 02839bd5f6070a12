#pragma once

#include <functional>
#include <set>
#include <string>

#include "core/SettingsStore.h"
#include "menu/Catalogue.h"
#include "menu/StatusIcon.h"
#include "platform/RunLoop.h"
#include "platform/UiModel.h"

namespace wl::menu {

enum class MenuReload { No, Yes };

// The global switch and the per-application exclusions as the menu changes them. Every change is
// saved at once; the menu rebuild and the icon it asks for are queued on the main queue.
class EnableState {
public:
    // `isEnabled` and `blacklistedApps` are written here (after loading); `setupMenu` is the
    // controller's full menu build, which a change of state may ask for.
    EnableState(bool& isEnabled, std::set<std::string>& blacklistedApps, const bool& updateRequired,
                StatusIcon& statusIcon, Catalogue& catalogue, core::SettingsStore& settings,
                std::function<void()> setupMenu, platform::RunLoop& runLoop);

    // Sets the switch (always off while an update is required), saves, and queues the rebuild
    // when asked and the icon.
    void setStatus(bool status, MenuReload reloadMenu);
    // The global switch's action.
    void toggleSwitch(const platform::ui::Switch& sender);
    // An application row's action: excludes or includes the application its tag names now.
    void toggleApp(const platform::ui::Switch& sender);

private:
    bool& isEnabled_;
    std::set<std::string>& blacklistedApps_;
    const bool& updateRequired_;
    StatusIcon& statusIcon_;
    Catalogue& catalogue_;
    core::SettingsStore& settings_;
    std::function<void()> setupMenu_;
    platform::RunLoop& runLoop_;
};

}  // namespace wl::menu
