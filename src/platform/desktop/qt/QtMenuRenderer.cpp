#include "platform/desktop/qt/QtMenuRenderer.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidgetAction>

#include "platform/desktop/qt/DisplayedTexts.h"
#include "platform/desktop/qt/QtViewRenderer.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Marks what a render created, so that the next render removes exactly that.
constexpr const char* kRenderedProperty = "wickerlaneRendered";

void clearRendered(QMenu& target) {
    for (QAction* action : target.actions()) {
        if (!action->property(kRenderedProperty).toBool()) {
            continue;
        }
        target.removeAction(action);
        // Deleted once control is back in the event loop: an event about them may still be queued.
        // A submenu's action belongs to the submenu and goes with it.
        QMenu* submenu = action->menu();
        if (submenu != nullptr && submenu->parent() == &target) {
            submenu->deleteLater();
        } else {
            action->deleteLater();
        }
    }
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

// A row whose widget is built straight inside the menu that shows it and deleted with the row. A
// default widget would instead be reparented in and out of the menu, and every reparenting walks
// the menu's whole focus chain: with hundreds of rows, rendering and discarding a menu would take
// time that grows with the square of the rows.
class RowAction : public QWidgetAction {
public:
    RowAction(std::shared_ptr<ui::View> view, QObject* parent)
        : QWidgetAction(parent), view_(std::move(view)) {}

    QWidget* row() const { return row_; }

protected:
    QWidget* createWidget(QWidget* parent) override {
        row_ = createWidgetForView(view_, parent);
        return row_;
    }

private:
    std::shared_ptr<ui::View> view_;
    QPointer<QWidget> row_;
};

QAction* addRow(QMenu& target, const std::shared_ptr<ui::MenuItem>& item) {
    auto* action = new RowAction(item->view, &target);
    action->setEnabled(item->enabled);
    target.addAction(action);
    return action;
}

QAction* addSubmenu(QMenu& target, const std::shared_ptr<ui::MenuItem>& item) {
    auto* submenu = new QMenu(displayedMenuTitle(item->title), &target);
    std::shared_ptr<ui::MenuModel> model = item->submenu;
    QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                     [submenu, model] { renderMenu(*submenu, model); });
    QAction* action = submenu->menuAction();
    action->setEnabled(item->enabled);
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

QAction* addItem(QMenu& target, const std::shared_ptr<ui::MenuItem>& item) {
    if (item->isSeparator) {
        return target.addSeparator();
    }
    if (item->view) {
        return addRow(target, item);
    }
    if (item->submenu) {
        return addSubmenu(target, item);
    }
    return addPlainItem(target, item);
}

}  // namespace

QWidget* rowWidget(QAction* action) {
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
    clearRendered(target);
    if (!model) {
        return;
    }
    for (const auto& item : model->items()) {
        if (item) {
            addItem(target, item)->setProperty(kRenderedProperty, true);
        }
    }
}

}  // namespace wl::desktop::qt
