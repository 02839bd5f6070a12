#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <memory>
#include <string_view>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// The shortcut a model key equivalent stands for: the key with Ctrl (with Shift as well for an
// upper-case letter). Empty for an empty key equivalent.
QKeySequence shortcutForKeyEquivalent(std::string_view keyEquivalent);

// Renders a model menu into `target`, replacing whatever it showed: separators, plain items
// (triggering one performs its model item), rows for items with a view (a widget built from the
// view as it is now), and submenus (disabled while they have no items). A menu made only of rows is
// drawn as one SwitchList instead, which paints the rows' views as they are when drawn. Every
// submenu renders its model afresh each time it is about to show, so views the model gained since
// appear. An item with neither an action nor a submenu nor a view is shown disabled: there is
// nothing to choose.
void renderMenu(QMenu& target, const std::shared_ptr<platform::ui::MenuModel>& model);

// The submenu titled `title` (as displayed) that a render of `target` added; null when there is
// none.
QMenu* renderedSubmenu(QMenu& target, const QString& title);

// For a menu that is open: its submenus take the submenus of `model` with the same titles, so that
// each opens on the newest items, and are enabled as `model` says. What the menu itself shows is
// left as it is, so that its highlight stays where the user put it; the next render replaces it.
void refreshSubmenus(QMenu& target, const std::shared_ptr<platform::ui::MenuModel>& model);

// The widget a rendered row shows while its menu holds it (the SwitchList for a menu drawn as a
// list); null for other items.
QWidget* rowWidget(QAction* action);

}  // namespace wl::desktop::qt
