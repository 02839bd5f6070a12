/*
 * Turns a menu tree into indented text, and finds items and switches in the current menu. The dump
 * walks depth first: an item's line, then its view tree, then its submenu, both one level deeper,
 * all appended to one string passed down by reference. The lookups stop at the first match and
 * hand out raw pointers to objects the tree owns, so callers must not delete them. They give
 * nullptr when there is no current menu or nothing matches.
 */
#include <charconv>
#include <string>

#include "platform/sim/QuotedText.h"
#include "platform/sim/SimDesktop.h"

// The readable form of a menu tree that tests and scenarios compare, and lookups in the current
// menu.
namespace wl::sim {

namespace {

using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::MenuItem;
using platform::ui::MenuModel;
using platform::ui::Switch;
using platform::ui::View;

// Shortest text that reads back as the same number: "150", "1.5", "-3.25".
std::string number(double value) {
    // Negative zero also compares equal to 0, so it is caught here and replaced by the positive
    // one.
    if (value == 0) {
        value = 0;  // no "-0"
    }
    // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
    // so 32 are enough. to_chars writes no terminator, which is why the string is built from the
    // two pointers.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string frame(const View& view) {
    platform::Rect f = view.frame();
    return "(" + number(f.origin.x) + ", " + number(f.origin.y) + ", " + number(f.size.width) +
           ", " + number(f.size.height) + ")";
}

using TagName = std::function<std::string(std::int64_t)>;

std::string describeView(const View& view, const TagName& tagName) {
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        return "label " + quotedForDisplay(label->text) + " " + frame(view) +
               (label->enabled ? "" : " disabled");
    }
    if (const auto* control = dynamic_cast<const Switch*>(&view)) {
        std::string line = std::string("switch ") +
                           (control->state == platform::ui::ControlState::On ? "on" : "off") + " " +
                           frame(view) + (control->enabled ? "" : " disabled");
        // An empty action and a tag of 0 count as unset and leave no trace in the line.
        if (!control->actionName.empty()) {
            line += " action=" + control->actionName;
        }
        if (control->tag != 0) {
            // Without a tagName function the plain number is written, e.g. " tag=42".
            line += " tag=" + (tagName ? tagName(control->tag) : std::to_string(control->tag));
        }
        return line;
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&view)) {
        // The scaling is written as the enumerator's number, so renumbering that enum changes the
        // text that dumps are compared with.
        return "image " +
               (image->image ? quotedForDisplay(image->image->description()) : "(none)") + " " +
               frame(view) + " scaling=" + std::to_string(static_cast<int>(image->scaling));
    }
    // Other view types are described by their frame alone; dumpView still lists their subviews.
    return "view " + frame(view);
}

void dumpView(const View& view, int depth, const TagName& tagName, std::string& out) {
    out += std::string(depth * 2, ' ') + describeView(view, tagName) + "\n";
    // Subviews keep their own order and go two spaces deeper: a view at depth 2 has four spaces,
    // its subviews six.
    for (const auto& subview : view.subviews()) {
        dumpView(*subview, depth + 1, tagName, out);
    }
}

std::string describeItem(const MenuItem& item) {
    // Returns early, so a separator's title, action and key never show up in a dump.
    if (item.isSeparator) {
        return "separator";
    }
    std::string line = "item " + quotedForDisplay(item.title);
    if (!item.enabled) {
        line += " disabled";
    }
    if (!item.actionName.empty()) {
        line += " action=" + item.actionName;
    }
    if (!item.keyEquivalent.empty()) {
        line += " key=" + item.keyEquivalent;
    }
    return line;
}

void dumpItems(const MenuModel& menu, int depth, const TagName& tagName, std::string& out) {
    for (const auto& item : menu.items()) {
        out += std::string(depth * 2, ' ') + describeItem(*item) + "\n";
        // View before submenu is part of the compared format. Both use depth + 1, so they line up
        // with each other below the item.
        if (item->view) {
            dumpView(*item->view, depth + 1, tagName, out);
        }
        if (item->submenu) {
            dumpItems(*item->submenu, depth + 1, tagName, out);
        }
    }
}

// Searches depth first, looking inside each subview before going on to its next sibling. The view
// passed in is not tested itself, only what lies below it.
Switch* firstSwitch(const View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto* control = dynamic_cast<Switch*>(subview.get())) {
            return control;
        }
        if (auto* nested = firstSwitch(*subview)) {
            return nested;
        }
    }
    return nullptr;
}

// Tests an item before the items of its submenu, so with several matches the one that comes first
// in the dump wins.
MenuItem* findItem(const MenuModel& menu, const std::function<bool(const MenuItem&)>& matches) {
    for (const auto& item : menu.items()) {
        if (matches(*item)) {
            return item.get();
        }
        if (item->submenu) {
            if (auto* found = findItem(*item->submenu, matches)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::string SimDesktop::dumpMenu(const MenuModel& menu, const TagName& tagName) {
    std::string out;
    dumpItems(menu, 0, tagName, out);
    return out;
}

// The global switch is the switch in a view of the top level of the menu; application rows live in
// the submenu.
Switch* SimDesktop::globalSwitch() const {
    auto menu = currentMenu();
    if (!menu) {
        return nullptr;
    }
    for (const auto& item : menu->items()) {
        if (item->view) {
            if (auto* control = firstSwitch(*item->view)) {
                return control;
            }
        }
    }
    return nullptr;
}

// An application row is a submenu item titled with the application's name, its switch in its
// view.
Switch* SimDesktop::applicationSwitch(const std::string& name) const {
    auto menu = currentMenu();
    if (!menu) {
        return nullptr;
    }
    for (const auto& item : menu->items()) {
        if (!item->submenu) {
            continue;
        }
        // The title alone is not enough: an item with the same title but no switch in its view is
        // passed over. That also makes the firstSwitch call below sure to find one.
        MenuItem* row = findItem(*item->submenu, [&name](const MenuItem& candidate) {
            return candidate.title == name && candidate.view && firstSwitch(*candidate.view);
        });
        if (row) {
            return firstSwitch(*row->view);
        }
    }
    return nullptr;
}

MenuItem* SimDesktop::menuItemTitled(const std::string& title) const {
    auto menu = currentMenu();
    if (!menu) {
        return nullptr;
    }
    // Separators are left out so that looking up an empty title cannot return one.
    return findItem(
        *menu, [&title](const MenuItem& item) { return !item.isSeparator && item.title == title; });
}

}  // namespace wl::sim
