#include "platform/desktop/qt/QtMenuRenderer.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QWidgetAction>
#include <algorithm>

#include "platform/desktop/qt/DisplayedTexts.h"
#include "platform/desktop/qt/QtViewRenderer.h"
#include "platform/desktop/qt/RenderedMenu.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/ViewKey.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Marks what a render created, so that the next render removes exactly that.
constexpr const char* kRenderedProperty = "wickerlaneRendered";

// Takes what the last render added off the menu. Rows go back to `rendered` as the menu lets go of
// them, submenus are handed to it, both for the render that follows to reuse.
void clearRendered(QMenu& target, RenderedMenu& rendered) {
    for (QAction* action : target.actions()) {
        if (!action->property(kRenderedProperty).toBool()) {
            continue;
        }
        target.removeAction(action);
        // A submenu's action belongs to the submenu and stays with it.
        QMenu* submenu = action->menu();
        if (submenu != nullptr && submenu->parent() == &target) {
            rendered.keepSubmenu(submenu);
        } else {
            // Deleted once control is back in the event loop: an event about it may be queued.
            action->deleteLater();
        }
    }
}

// A submenu without items has nothing to choose and is shown disabled. Opened, Qt would give
// its window an empty size, and a window once sized empty is not mapped again until it is
// resized while shown, which an opening never does: the submenu would not open even with items.
bool shownEnabled(const ui::MenuItem& item) {
    if (!item.view && item.submenu) {
        return item.enabled && !item.submenu->items().empty();
    }
    return item.enabled;
}

// What an item shows, as text; equal keys are drawn alike.
std::string itemKey(const ui::MenuItem& item) {
    std::string key;
    if (item.isSeparator) {
        return "-";
    }
    key += shownEnabled(item) ? '1' : '0';
    if (item.view) {
        key += 'R';
        key += viewKey(*item.view);
    } else if (item.submenu) {
        key += 'M';
        key += item.title;
    } else {
        key += item.action ? 'A' : 'P';
        key += std::to_string(item.title.size()) + ':' + item.title;
        key += item.keyEquivalent;
    }
    return key;
}

// The keyboard goes where the menu's highlight is: to a row's switch when its row becomes current
// (by arrow keys, by the mouse, or when a submenu opens on its first row), else back to the menu.
// QMenu itself only moves focus into a row for the arrow keys, so Space on a row reached another
// way would choose the row as a whole and close the menu.
void letFocusFollowTheHighlight(QMenu& target) {
    constexpr const char* kConnected = "wickerlaneFocusFollowsHighlight";
    if (target.property(kConnected).toBool()) {
        return;
    }
    target.setProperty(kConnected, true);
    QObject::connect(&target, &QMenu::hovered, &target, [&target](QAction* action) {
        QWidget* widget = rowWidget(action);
        if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus(Qt::TabFocusReason);
        } else {
            target.setFocus(Qt::PopupFocusReason);
        }
    });
}

// A menu shows its items' shortcuts, but Qt only honours a shortcut when the action also sits in
// a window, which a tray utility has none of. While the menu is open its shortcuts choose their
// items the way Return does on a highlighted item.
class MenuShortcuts : public QObject {
public:
    explicit MenuShortcuts(QMenu& menu) : QObject(&menu), menu_(menu) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->isAutoRepeat()) {
            return false;
        }
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : menu_.actions()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed &&
                action->isEnabled() && action->isVisible()) {
                menu_.setActiveAction(action);
                QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(&menu_, &choose);
                return true;
            }
        }
        return false;
    }

private:
    QMenu& menu_;
};

void letShortcutsChooseItems(QMenu& target) {
    constexpr const char* kInstalled = "wickerlaneShortcutsInstalled";
    if (!target.property(kInstalled).toBool()) {
        target.setProperty(kInstalled, true);
        target.installEventFilter(new MenuShortcuts(target));
    }
}

// A row whose widget is built straight inside the menu that shows it. A default widget would
// instead be reparented in and out of the menu, and every reparenting walks the menu's whole focus
// chain: with hundreds of rows, rendering and discarding a menu would take time that grows with
// the square of the rows. When the menu lets go of the row, its widget is kept for a later row
// that shows the same, so a menu opened again with a new model of the same rows builds nothing.
class RowAction : public QWidgetAction {
public:
    RowAction(std::shared_ptr<ui::View> view, std::string key, RenderedMenu& rendered,
              QObject* parent)
        : QWidgetAction(parent),
          view_(std::move(view)),
          key_(std::move(key)),
          rendered_(&rendered) {}

    QWidget* row() const { return row_; }

protected:
    QWidget* createWidget(QWidget* parent) override {
        if (QWidget* kept = rendered_ ? rendered_->takeRow(key_) : nullptr) {
            rebindWidgetForView(*kept, view_);
            row_ = kept;
        } else {
            row_ = createWidgetForView(view_, parent);
        }
        return row_;
    }

    void deleteWidget(QWidget* widget) override {
        if (rendered_) {
            rendered_->keepRow(key_, widget);
        } else {
            QWidgetAction::deleteWidget(widget);
        }
    }

private:
    std::shared_ptr<ui::View> view_;
    std::string key_;
    QPointer<RenderedMenu> rendered_;
    QPointer<QWidget> row_;
};

// A menu made only of rows (the excluded applications: one switch per installed application) is
// drawn as one list widget, which paints only the rows on screen and scrolls: a widget per row
// would cost every row's widgets at every opening, a thousand of them with a thousand
// applications.
class SwitchListAction : public QWidgetAction {
public:
    explicit SwitchListAction(QMenu& menu) : QWidgetAction(&menu) {}

    SwitchList* list() const {
        const QList<QWidget*> widgets = createdWidgets();
        return widgets.isEmpty() ? nullptr : static_cast<SwitchList*>(widgets.front());
    }

    void showRows(const std::vector<std::shared_ptr<ui::MenuItem>>& items, int maximumHeight) {
        items_ = items;
        maximumHeight_ = maximumHeight;
        if (SwitchList* shown = list()) {
            const QSize before = shown->size();
            shown->setRows(items_, maximumHeight_);
            if (shown->size() != before) {
                // A menu keeps the sizes it laid its items out with: told that the action
                // changed, it lays them out again, now if it is open, else before it next opens.
                QActionEvent changed(QEvent::ActionChanged, this);
                QCoreApplication::sendEvent(parent(), &changed);
            }
        }
    }

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* created = new SwitchList(parent);
        created->setRows(items_, maximumHeight_);
        return created;
    }

private:
    std::vector<std::shared_ptr<ui::MenuItem>> items_;
    int maximumHeight_ = 0;
};

bool drawnAsList(const std::shared_ptr<ui::MenuModel>& model) {
    return model && !model->items().empty() &&
           std::all_of(model->items().begin(), model->items().end(),
                       [](const auto& item) { return item && !item->isSeparator && item->view; });
}

// As tall as the list may be for `menu` to show it in one column on its screen: the screen's free
// height less the menu's frame and margins, as the menu lays out its items.
int listHeightLimit(const QMenu& menu) {
    const QStyle* style = menu.style();
    const int desktopFrame = style->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, &menu);
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                      style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, &menu);
    const QMargins margins = menu.contentsMargins();
    return menu.screen()->availableGeometry().height() - 2 * desktopFrame - 2 * frame -
           margins.top() - margins.bottom();
}

// The list takes the new model's rows each time the menu opens; it builds nothing per row.
void renderList(QMenu& target, const std::shared_ptr<ui::MenuModel>& model) {
    RenderedMenu& rendered = RenderedMenu::of(target);
    const QList<QAction*> actions = target.actions();
    auto* action = actions.size() == 1 ? dynamic_cast<SwitchListAction*>(actions.front()) : nullptr;
    if (action == nullptr) {
        clearRendered(target, rendered);
        rendered.dropUnused();
        action = new SwitchListAction(target);
        action->setProperty(kRenderedProperty, true);
        action->showRows(model->items(), listHeightLimit(target));
        target.addAction(action);
    } else {
        action->showRows(model->items(), listHeightLimit(target));
    }
    rendered.rendered(model, {});
}

QAction* addRow(QMenu& target, RenderedMenu& rendered, const std::shared_ptr<ui::MenuItem>& item,
                std::string key) {
    auto* action = new RowAction(item->view, std::move(key), rendered, &target);
    action->setEnabled(item->enabled);
    target.addAction(action);
    return action;
}

// A submenu renders its model each time it is about to show. The submenu of the last render with
// the same title is reused, with the rows it keeps.
QAction* addSubmenu(QMenu& target, RenderedMenu& rendered,
                    const std::shared_ptr<ui::MenuItem>& item) {
    const QString title = displayedMenuTitle(item->title);
    QMenu* submenu = rendered.takeSubmenu(title);
    if (submenu == nullptr) {
        submenu = new QMenu(title, &target);
        QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                         [submenu] { renderMenu(*submenu, RenderedMenu::of(*submenu).model()); });
    }
    RenderedMenu::of(*submenu).setModel(item->submenu);
    QAction* action = submenu->menuAction();
    action->setEnabled(shownEnabled(*item));
    target.addAction(action);
    return action;
}

QAction* addPlainItem(QMenu& target, const std::shared_ptr<ui::MenuItem>& item) {
    auto* action = new QAction(displayedMenuTitle(item->title), &target);
    action->setEnabled(item->enabled && static_cast<bool>(item->action));
    action->setShortcut(shortcutForKeyEquivalent(item->keyEquivalent));
    QObject::connect(action, &QAction::triggered, action, [item] { item->perform(); });
    target.addAction(action);
    return action;
}

QAction* addItem(QMenu& target, RenderedMenu& rendered, const std::shared_ptr<ui::MenuItem>& item,
                 std::string key) {
    if (item->isSeparator) {
        return target.addSeparator();
    }
    if (item->view) {
        return addRow(target, rendered, item, std::move(key));
    }
    if (item->submenu) {
        return addSubmenu(target, rendered, item);
    }
    return addPlainItem(target, item);
}

}  // namespace

QWidget* rowWidget(QAction* action) {
    if (const auto* list = dynamic_cast<SwitchListAction*>(action)) {
        return list->list();
    }
    const auto* row = dynamic_cast<RowAction*>(action);
    return row != nullptr ? row->row() : nullptr;
}

QKeySequence shortcutForKeyEquivalent(std::string_view keyEquivalent) {
    if (keyEquivalent.empty()) {
        return {};
    }
    const QString key =
        QString::fromUtf8(keyEquivalent.data(), static_cast<qsizetype>(keyEquivalent.size()));
    const bool shifted = key.size() == 1 && key.at(0).isUpper();
    return QKeySequence(QStringLiteral("Ctrl+%1%2")
                            .arg(shifted ? QStringLiteral("Shift+") : QString(), key.toUpper()));
}

void renderMenu(QMenu& target, const std::shared_ptr<ui::MenuModel>& model) {
    letFocusFollowTheHighlight(target);
    letShortcutsChooseItems(target);
    // A menu opens with nothing highlighted; a kept row's switch must not show the focus it had
    // when the menu last closed.
    if (QWidget* focused = target.focusWidget()) {
        focused->clearFocus();
    }
    if (drawnAsList(model)) {
        renderList(target, model);
        return;
    }
    std::vector<std::string> keys;
    if (model) {
        keys.reserve(model->items().size());
        for (const auto& item : model->items()) {
            keys.push_back(item ? itemKey(*item) : std::string());
        }
    }
    RenderedMenu& rendered = RenderedMenu::of(target);
    if (rendered.shows(model, keys)) {
        return;
    }
    clearRendered(target, rendered);
    if (model) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (const auto& item = model->items()[i]) {
                addItem(target, rendered, item, keys[i])->setProperty(kRenderedProperty, true);
            }
        }
    }
    rendered.dropUnused();
    rendered.rendered(model, std::move(keys));
}

QMenu* renderedSubmenu(QMenu& target, const QString& title) {
    for (QAction* action : target.actions()) {
        QMenu* submenu = action->menu();
        if (submenu != nullptr && submenu->parent() == &target && submenu->title() == title &&
            action->property(kRenderedProperty).toBool()) {
            return submenu;
        }
    }
    return nullptr;
}

void refreshSubmenus(QMenu& target, const std::shared_ptr<ui::MenuModel>& model) {
    if (!model) {
        return;
    }
    for (const auto& item : model->items()) {
        if (!item || item->isSeparator || item->view || !item->submenu) {
            continue;
        }
        if (QMenu* submenu = renderedSubmenu(target, displayedMenuTitle(item->title))) {
            RenderedMenu::of(*submenu).setModel(item->submenu);
            submenu->menuAction()->setEnabled(shownEnabled(*item));
        }
    }
}

}  // namespace wl::desktop::qt
