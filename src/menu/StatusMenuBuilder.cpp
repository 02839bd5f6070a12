/*
 * Builds the status menu from live state and attaches it when complete. The builder holds
 * references to the controller's fields, so each buildMenu call reads their values at that moment;
 * it neither applies nor saves the switch state. Clicks go out through MenuActions, and an
 * application row is identified there by its switch's tag. canShowMenu must hold before buildMenu
 * is called, since the last step uses the status item without testing it.
 */
#include "menu/StatusMenuBuilder.h"

#include <algorithm>

#include "core/Exclusions.h"

namespace wl::menu {

namespace ui = platform::ui;

namespace {

constexpr const char* kAccessibilityNotice =
    "\u26a0 You MUST Enable Accessibility Permissions here";
constexpr const char* kUpdateRequiredNotice = "\u26a0 Update required, download here";
constexpr const char* kUpdateAvailableNotice = "Update available, download here";

std::shared_ptr<ui::MenuItem> actionItem(std::string title, std::string actionName,
                                         std::function<void()> action, std::string key = {}) {
    auto item = std::make_shared<ui::MenuItem>();
    item->title = std::move(title);
    item->actionName = std::move(actionName);
    item->action = std::move(action);
    item->keyEquivalent = std::move(key);
    return item;
}

std::shared_ptr<ui::MenuItem> plainItem(std::string title) {
    auto item = std::make_shared<ui::MenuItem>();
    item->title = std::move(title);
    return item;
}

// Works on its own reference to the item: passing toggleMenuItem_ copies the pointer, so the
// controller's field still points at the row after the move.
void addWithSeparator(ui::MenuModel& menu, std::shared_ptr<ui::MenuItem> item) {
    menu.addItem(std::move(item));
    menu.addItem(ui::MenuItem::separator());
}

// A read-only text in the system label colour on a clear background.
std::shared_ptr<ui::Label> staticLabel(platform::Rect frame, std::string text) {
    auto label = std::make_shared<ui::Label>(frame, std::move(text));
    label->editable = false;
    label->bordered = false;
    label->selectable = false;
    label->backgroundColor = ui::NamedColor::Clear;
    label->textColor = ui::NamedColor::Label;
    return label;
}

ui::ControlState stateFor(bool on) {
    return on ? ui::ControlState::On : ui::ControlState::Off;
}

}  // namespace

// State is copied, but its members are references: the fields behind them must outlive the
// builder, and later changes to them show up in the next build.
StatusMenuBuilder::StatusMenuBuilder(std::shared_ptr<ui::MenuItem>& toggleMenuItem, State state,
                                     Catalogue& catalogue, MenuActions& actions,
                                     platform::Accessibility& accessibility,
                                     platform::TextMeasure& textMeasure, platform::Bundle& bundle,
                                     platform::RunLoop& runLoop)
    : toggleMenuItem_(toggleMenuItem),
      state_(state),
      catalogue_(catalogue),
      actions_(actions),
      accessibility_(accessibility),
      textMeasure_(textMeasure),
      bundle_(bundle),
      runLoop_(runLoop) {}

// Tests both levels, because a status item may exist without a button.
bool StatusMenuBuilder::canShowMenu() const {
    return state_.statusItem && state_.statusItem->button() != nullptr;
}

void StatusMenuBuilder::buildMenu() {
    auto menu = std::make_shared<ui::MenuModel>();
    // Written through the reference into the controller's field, which therefore changes before
    // the new menu is attached.
    toggleMenuItem_ = std::make_shared<ui::MenuItem>();
    auto switchRow = std::make_shared<ui::View>(platform::Rect{{0, 0}, {200, 24}});
    const double rowInset = (switchRow->frame().size.height - 16) * 0.5;

    // Asked again on each build, so the notice goes away with the first rebuild after permission
    // is granted.
    if (!accessibility_.isProcessTrusted()) {
        addWithSeparator(*menu, actionItem(kAccessibilityNotice, "goToAccessibilitySettings",
                                           [this] { actions_.goToAccessibilitySettings(); }));
    }
    if (state_.updateRequired) {
        addWithSeparator(*menu, actionItem(kUpdateRequiredNotice, "openDownload",
                                           [this] { actions_.openDownload(); }));
    }
    // Independent of the required notice: both appear when both flags are set, and both lead to
    // openDownload.
    if (state_.updateAvailable) {
        addWithSeparator(*menu, actionItem(kUpdateAvailableNotice, "openDownload",
                                           [this] { actions_.openDownload(); }));
    }

    auto label = staticLabel({{10, rowInset}, {100, 16}}, "Enable App");
    label->enabled = !state_.updateRequired;
    auto globalSwitch = std::make_shared<ui::Switch>(platform::Rect{{150, rowInset - 3}, {40, 20}});
    globalSwitch->actionName = "toggleSwitch:";
    // Captures the builder, so it must live as long as the menu it attached can still be clicked.
    globalSwitch->action = [this](ui::Switch& sender) { actions_.toggleSwitch(sender); };
    // A snapshot: if isEnabled changes elsewhere, this switch shows it only after another build.
    globalSwitch->state = stateFor(state_.isEnabled);
    globalSwitch->enabled = !state_.updateRequired;
    globalSwitch->needsDisplay = true;
    globalSwitch->needsLayout = true;
    switchRow->addSubview(label);
    switchRow->addSubview(globalSwitch);
    toggleMenuItem_->view = switchRow;
    addWithSeparator(*menu, toggleMenuItem_);

    auto exclusionItem = plainItem("Blacklisted Apps");
    exclusionItem->enabled = !state_.updateRequired;
    auto exclusionMenu = std::make_shared<ui::MenuModel>();
    // Listed once and used by both loops, so the measured width belongs to exactly the names that
    // get rows, even if the folder changes meanwhile.
    const std::vector<InstalledApplication> catalogue = catalogue_.fetchInstalledApplications();
    double nameColumnWidth = 0;
    for (const InstalledApplication& app : catalogue) {
        nameColumnWidth = std::max(nameColumnWidth,
                                   textMeasure_.widthOfString(app.name, kApplicationNameFontSize));
    }
    for (const InstalledApplication& app : catalogue) {
        exclusionMenu->addItem(buildApplicationRow(app, nameColumnWidth));
    }
    exclusionItem->submenu = exclusionMenu;
    addWithSeparator(*menu, exclusionItem);

    addWithSeparator(*menu, plainItem("Version " + bundle_.shortVersionString().value_or("")));
    menu->addItem(actionItem(
        "Quit", "quitApp", [this] { actions_.quitApp(); }, "q"));

    state_.statusItem->setMenu(std::move(menu));
}

std::shared_ptr<ui::MenuItem> StatusMenuBuilder::buildApplicationRow(
    const InstalledApplication& app, double nameColumnWidth) {
    auto item = plainItem(app.name);
    // With a widest name of 120 the row is 230 wide: the name ends at 168, the switch spans 180 to
    // 220, and 10 remain at the right edge.
    const double rowWidth = nameColumnWidth + 110;
    auto row = std::make_shared<ui::View>(platform::Rect{{0, 0}, {rowWidth, 28}});
    // Row and icon are both 28 high, so this is 0; the 6 added below centres the 16-high name.
    const double rowInset = (row->frame().size.height - 28) * 0.5;

    // Icons arrive after the build, one main-queue turn each, so that opening a long list does
    // not wait for every image view. The work holds the row, which may be discarded by then.
    runLoop_.dispatchAsync([row, icon = app.icon, rowInset] {
        // Uses only the captured row, icon and inset, not the builder, so a pending icon does not
        // depend on the builder's lifetime.
        auto iconView = std::make_shared<ui::ImageView>(platform::Rect{{10, rowInset}, {28, 28}});
        iconView->image = icon;
        iconView->scaling = ui::ImageScaling::ProportionallyUpOrDown;
        row->addSubview(std::move(iconView));
    });

    row->addSubview(staticLabel({{48, rowInset + 6}, {rowWidth, 16}}, app.name));
    auto exclusionSwitch =
        std::make_shared<ui::Switch>(platform::Rect{{rowWidth - 50, rowInset + 6}, {40, 20}});
    exclusionSwitch->actionName = "toggleApp:";
    exclusionSwitch->action = [this](ui::Switch& sender) { actions_.toggleApp(sender); };
    // On marks an excluded application, matching EnableState::toggleApp, which inserts the entry
    // on On and erases it on Off.
    exclusionSwitch->state = stateFor(core::isExcluded(state_.blacklistedApps, app.name));
    // Must be computed from the displayed name, since fetchAppNameByTag hashes those names to find
    // the match. "Foo.app" and "Foo.app.app" both display as "Foo", so their rows share one tag
    // and one exclusion entry.
    exclusionSwitch->tag = Catalogue::tagForName(app.name);
    row->addSubview(exclusionSwitch);

    item->view = row;
    return item;
}

}  // namespace wl::menu
