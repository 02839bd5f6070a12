/*
 * Builds a complete status menu in memory, without a controller behind it, and records what is
 * triggered in it. The constructor creates the whole tree and keeps shared handles to the parts a
 * test wants to reach, so a change made through a handle is seen in the menu too. The switch and
 * Quit actions append to one shared list, `performed`, which therefore shows both what ran and in
 * which order.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UiModel.h"

namespace wl::desktop::qt::testing {

namespace ui = platform::ui;

// A status menu model laid out the way the status menu controller lays it out: the global switch
// row, "Blacklisted Apps" with one row per application, the version line and Quit.
struct MenuModel {
    // Copying a row copies only the shared pointers, so a copy still refers to the same item and
    // views as the menu.
    struct AppRow {
        std::shared_ptr<ui::MenuItem> item;
        std::shared_ptr<ui::View> container;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::Switch> toggle;
    };

    std::shared_ptr<ui::MenuModel> menu = std::make_shared<ui::MenuModel>();
    std::shared_ptr<ui::View> globalRow;
    std::shared_ptr<ui::Label> globalLabel;
    std::shared_ptr<ui::Switch> globalSwitch;
    std::shared_ptr<ui::MenuItem> blacklistedItem;
    std::vector<AppRow> apps;
    std::shared_ptr<ui::MenuItem> quit;
    // Switch entries carry the new state after the action name, as in "toggleApp:on"; they do not
    // say which application's row was used.
    std::vector<std::string> performed;  // action names, in the order the menu performed them

    // `nameColumnWidth` plays the part of the widest measured name (W).
    MenuModel(const std::vector<std::string>& names, double nameColumnWidth) {
        globalRow = std::make_shared<ui::View>(platform::Rect{{0, 0}, {200, 24}});
        globalLabel = makeLabel({{10, 4}, {100, 16}}, "Enable App");
        globalSwitch = makeSwitch({{150, 1}, {40, 20}}, "toggleSwitch:");
        globalRow->addSubview(globalLabel);
        globalRow->addSubview(globalSwitch);
        auto toggleItem = std::make_shared<ui::MenuItem>();
        toggleItem->view = globalRow;
        menu->addItem(toggleItem);
        menu->addItem(ui::MenuItem::separator());

        blacklistedItem = std::make_shared<ui::MenuItem>();
        blacklistedItem->title = "Blacklisted Apps";
        blacklistedItem->submenu = std::make_shared<ui::MenuModel>();
        // With a name column of 120 the row is 230 wide: the switch starts at 180 and ends at 220,
        // which leaves a margin of 10 on the right.
        const double rowWidth = nameColumnWidth + 110;
        for (const std::string& name : names) {
            AppRow row;
            row.item = std::make_shared<ui::MenuItem>();
            row.item->title = name;
            row.container = std::make_shared<ui::View>(platform::Rect{{0, 0}, {rowWidth, 28}});
            row.label = makeLabel({{48, 6}, {rowWidth, 16}}, name);
            row.toggle = makeSwitch({{rowWidth - 50, 6}, {40, 20}}, "toggleApp:");
            row.container->addSubview(row.label);
            row.container->addSubview(row.toggle);
            row.item->view = row.container;
            blacklistedItem->submenu->addItem(row.item);
            // Rows are appended in step with the submenu, so `apps[i]` belongs to submenu item i
            // and to `names[i]`, duplicates included.
            apps.push_back(row);
        }
        menu->addItem(blacklistedItem);
        menu->addItem(ui::MenuItem::separator());

        auto version = std::make_shared<ui::MenuItem>();
        version->title = "Version 1.2.3";
        menu->addItem(version);
        menu->addItem(ui::MenuItem::separator());

        quit = std::make_shared<ui::MenuItem>();
        quit->title = "Quit";
        quit->actionName = "quitApp";
        quit->keyEquivalent = "q";
        quit->action = [this] { performed.push_back("quitApp"); };
        menu->addItem(quit);
    }
    // The actions capture `this`, so a copy would share items that still report to the first
    // object. Deleting the copy operations also keeps the compiler from generating moves, and the
    // object must outlive any use of its actions.
    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;

    // What the main-queue work of a menu build does after the build: an icon view per row.
    void addIcon(const AppRow& row, platform::ImageRef image) {
        // The icon spans 10 to 38 horizontally, clear of the label that starts at 48.
        auto view = std::make_shared<ui::ImageView>(platform::Rect{{10, 0}, {28, 28}});
        view->image = std::move(image);
        view->scaling = ui::ImageScaling::ProportionallyUpOrDown;
        row.container->addSubview(view);
    }

private:
    static std::shared_ptr<ui::Label> makeLabel(platform::Rect frame, std::string text) {
        auto label = std::make_shared<ui::Label>(frame, std::move(text));
        label->editable = false;
        label->bordered = false;
        label->selectable = false;
        return label;
    }

    std::shared_ptr<ui::Switch> makeSwitch(platform::Rect frame, std::string actionName) {
        auto toggle = std::make_shared<ui::Switch>(frame);
        toggle->actionName = actionName;
        // The state is read when the action runs, so the switch must already hold its new state by
        // then. The name is captured by value because the parameter is gone by that time.
        toggle->action = [this, actionName](ui::Switch& sender) {
            performed.push_back(actionName + (sender.state == ui::ControlState::On ? "on" : "off"));
        };
        return toggle;
    }
};

}  // namespace wl::desktop::qt::testing
