/*
 * Builds the status menu and hands it to the status item in one piece. setupMenu first applies the
 * current state through setStatus, then reads isEnabled and the update flags to lay out the
 * notices, the global switch, the exclusion submenu, the version and Quit. buildApplicationRow
 * fills a row at once except for its icon, which a later main-queue turn adds. The actions capture
 * this, so the Menu object must outlive the menus it attaches.
 */
#include <algorithm>

#include "core/Menu.h"

namespace wl::core {

namespace ui = platform::ui;

namespace {

constexpr const char* kAccessibilityNotice =
    "\u26a0 You MUST Enable Accessibility Permissions here";
constexpr const char* kUpdateRequiredNotice = "\u26a0 Update required, download here";
constexpr const char* kUpdateAvailableNotice = "Update available, download here";
// The size names are measured at. staticLabel sets no font, so the measured column fits the drawn
// names only while the label's own size agrees with this.
constexpr double kNameFontSize = 13;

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

// Holds its own reference to the item: toggleMenuItem is passed as a copy, so the member still
// points at its row after the move here.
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

void Menu::setupMenu() {
    // Leaves before setStatus, so without a button nothing is applied, saved or built.
    if (!statusItem || statusItem->button() == nullptr) {
        return;
    }
    // Applies (and saves) the state the new menu shows; never asks for another rebuild.
    setStatus(isEnabled, ReloadMenu::No);

    auto menu = std::make_shared<ui::MenuModel>();
    // Replaced on each build, so the member refers to the newest switch row and not to one in a
    // discarded menu.
    toggleMenuItem = std::make_shared<ui::MenuItem>();
    auto switchRow = std::make_shared<ui::View>(platform::Rect{{0, 0}, {200, 24}});
    // (24 - 16) * 0.5 = 4, which centres the 16-high label; the 20-high switch starts 3 less, at
    // 1.
    const double rowInset = (switchRow->frame().size.height - 16) * 0.5;

    if (!platform_.accessibility().isProcessTrusted()) {
        addWithSeparator(*menu, actionItem(kAccessibilityNotice, "goToAccessibilitySettings",
                                           [this] { goToAccessibilitySettings(); }));
    }
    if (updateRequired) {
        addWithSeparator(
            *menu, actionItem(kUpdateRequiredNotice, "openDownload", [this] { openDownload(); }));
    }
    // Tested apart from updateRequired: with both flags set, the menu carries both notices.
    if (updateAvailable) {
        addWithSeparator(
            *menu, actionItem(kUpdateAvailableNotice, "openDownload", [this] { openDownload(); }));
    }

    auto label = staticLabel({{10, rowInset}, {100, 16}}, "Enable App");
    label->enabled = !updateRequired;
    auto globalSwitch = std::make_shared<ui::Switch>(platform::Rect{{150, rowInset - 3}, {40, 20}});
    globalSwitch->actionName = "toggleSwitch:";
    globalSwitch->action = [this](ui::Switch& sender) { toggleSwitch(sender); };
    globalSwitch->state = stateFor(isEnabled);
    globalSwitch->enabled = !updateRequired;
    globalSwitch->needsDisplay = true;
    globalSwitch->needsLayout = true;
    switchRow->addSubview(label);
    switchRow->addSubview(globalSwitch);
    toggleMenuItem->view = switchRow;
    addWithSeparator(*menu, toggleMenuItem);

    auto exclusionItem = plainItem("Blacklisted Apps");
    exclusionItem->enabled = !updateRequired;
    auto exclusionMenu = std::make_shared<ui::MenuModel>();
    const std::vector<InstalledApplication> catalogue = fetchInstalledApplications();
    // The widest name must be known before the first row is built, because the rows share one
    // width and their switches line up only then. An empty catalogue leaves 0 and an empty
    // submenu.
    double nameColumnWidth = 0;
    for (const InstalledApplication& app : catalogue) {
        nameColumnWidth = std::max(nameColumnWidth,
                                   platform_.textMeasure().widthOfString(app.name, kNameFontSize));
    }
    for (const InstalledApplication& app : catalogue) {
        exclusionMenu->addItem(buildApplicationRow(app, nameColumnWidth));
    }
    exclusionItem->submenu = exclusionMenu;
    addWithSeparator(*menu, exclusionItem);

    addWithSeparator(*menu,
                     plainItem("Version " + platform_.bundle().shortVersionString().value_or("")));
    menu->addItem(actionItem(
        "Quit", "quitApp", [this] { quitApp(); }, "q"));

    // Attached last, so the status item keeps its previous menu until the new one has all its
    // items.
    statusItem->setMenu(std::move(menu));
}

std::shared_ptr<ui::MenuItem> Menu::buildApplicationRow(const InstalledApplication& app,
                                                        double nameColumnWidth) {
    auto item = plainItem(app.name);
    // 110 covers what surrounds the name: for a column of 80 the row is 190 wide, the name runs
    // from 48 to 128, and the switch from 140 to 180.
    const double rowWidth = nameColumnWidth + 110;
    auto row = std::make_shared<ui::View>(platform::Rect{{0, 0}, {rowWidth, 28}});
    const double rowInset = (row->frame().size.height - 28) * 0.5;

    // Icons arrive after the build, one main-queue turn each, so that opening a long list does
    // not wait for every image view. The work holds the row, which may be discarded by then.
    platform_.runLoop().dispatchAsync([row, icon = app.icon, rowInset] {
        auto iconView = std::make_shared<ui::ImageView>(platform::Rect{{10, rowInset}, {28, 28}});
        iconView->image = icon;
        iconView->scaling = ui::ImageScaling::ProportionallyUpOrDown;
        row->addSubview(std::move(iconView));
    });

    row->addSubview(staticLabel({{48, rowInset + 6}, {rowWidth, 16}}, app.name));
    auto exclusionSwitch =
        std::make_shared<ui::Switch>(platform::Rect{{rowWidth - 50, rowInset + 6}, {40, 20}});
    exclusionSwitch->actionName = "toggleApp:";
    exclusionSwitch->action = [this](ui::Switch& sender) { toggleApp(sender); };
    // On means excluded here, the reverse of the global switch, where On means the behaviour is
    // active.
    exclusionSwitch->state = stateFor(isAppBlacklisted(app.name));
    // toggleApp receives only the switch, so the tag is what ties it to this application.
    exclusionSwitch->tag = tagForName(app.name);
    row->addSubview(exclusionSwitch);

    item->view = row;
    return item;
}

}  // namespace wl::core
