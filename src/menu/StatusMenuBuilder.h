#pragma once

#include <memory>
#include <set>
#include <string>

#include "menu/Catalogue.h"
#include "menu/MenuActions.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/StatusBar.h"
#include "platform/TextMeasure.h"
#include "platform/UiModel.h"

namespace wl::menu {

// Builds the status menu from the controller's state and hands it to the status item as a whole:
// the warnings, the global switch, one exclusion row per installed application, the version and
// Quit. Reads the state and writes only `toggleMenuItem`.
class StatusMenuBuilder {
public:
    // The point size the installed applications' names are measured at: a platform may measure
    // them ahead of a build.
    static constexpr double kApplicationNameFontSize = 13;

    struct State {
        const std::shared_ptr<platform::StatusItem>& statusItem;
        const bool& isEnabled;
        const std::set<std::string>& blacklistedApps;
        const bool& updateRequired;
        const bool& updateAvailable;
    };

    StatusMenuBuilder(std::shared_ptr<platform::ui::MenuItem>& toggleMenuItem, State state,
                      Catalogue& catalogue, MenuActions& actions,
                      platform::Accessibility& accessibility, platform::TextMeasure& textMeasure,
                      platform::Bundle& bundle, platform::RunLoop& runLoop);

    // Whether there is a status item with a button to show a menu.
    bool canShowMenu() const;
    // Builds the whole menu and attaches it. Icons of the application rows arrive later, one
    // main-queue turn each.
    void buildMenu();

private:
    std::shared_ptr<platform::ui::MenuItem> buildApplicationRow(const InstalledApplication& app,
                                                                double nameColumnWidth);

    std::shared_ptr<platform::ui::MenuItem>& toggleMenuItem_;
    State state_;
    Catalogue& catalogue_;
    MenuActions& actions_;
    platform::Accessibility& accessibility_;
    platform::TextMeasure& textMeasure_;
    platform::Bundle& bundle_;
    platform::RunLoop& runLoop_;
};

}  // namespace wl::menu
