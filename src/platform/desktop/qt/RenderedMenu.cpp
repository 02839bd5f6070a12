/*
 * Keeps a menu's row widgets and submenus between renders so they can be reused. A render hands
 * over its old ones through the keep methods, takes back those that match by key or title, and
 * ends with dropUnused, which deletes whatever is left. The kept widgets are held by QPointer, so
 * one deleted elsewhere reads as null instead of dangling.
 */
#include "platform/desktop/qt/RenderedMenu.h"

#include <algorithm>

namespace wl::desktop::qt {

namespace {
constexpr const char* kObjectName = "wickerlaneRenderedMenu";
}  // namespace

RenderedMenu::RenderedMenu(QMenu& menu) : QObject(&menu) {
    setObjectName(QLatin1String(kObjectName));
}

RenderedMenu& RenderedMenu::of(QMenu& menu) {
    // Only direct children are searched, so the state of a nested submenu is not mistaken for this
    // menu's own.
    auto* state =
        menu.findChild<RenderedMenu*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return state != nullptr ? *state : *new RenderedMenu(menu);
}

bool RenderedMenu::shows(const std::shared_ptr<platform::ui::MenuModel>& model,
                         const std::vector<std::string>& itemKeys) const {
    // Without the null check, a null model and no keys would count as shown before the first
    // render.
    return renderedModel_ != nullptr && model == renderedModel_ && itemKeys == renderedKeys_;
}

void RenderedMenu::rendered(std::shared_ptr<platform::ui::MenuModel> model,
                            std::vector<std::string> itemKeys) {
    renderedModel_ = std::move(model);
    renderedKeys_ = std::move(itemKeys);
}

void RenderedMenu::keepRow(const std::string& key, QWidget* row) {
    row->hide();
    // Several rows may share a key; each is stored and taken back separately.
    rows_.emplace(key, row);
}

QWidget* RenderedMenu::takeRow(const std::string& key) {
    // Entries whose widget has since been deleted are discarded until a live row turns up or the
    // key runs out.
    while (true) {
        const auto found = rows_.find(key);
        if (found == rows_.end()) {
            return nullptr;
        }
        QPointer<QWidget> row = found->second;
        rows_.erase(found);
        if (row) {
            return row;
        }
    }
}

void RenderedMenu::keepSubmenu(QMenu* submenu) {
    submenus_.emplace_back(submenu);
}

QMenu* RenderedMenu::takeSubmenu(const QString& title) {
    const auto found = std::find_if(submenus_.begin(), submenus_.end(), [&](const auto& submenu) {
        return submenu && submenu->title() == title;
    });
    if (found == submenus_.end()) {
        return nullptr;
    }
    QMenu* submenu = *found;
    submenus_.erase(found);
    return submenu;
}

void RenderedMenu::dropUnused() {
    // Deleted once control is back in the event loop: an event about them may still be queued.
    for (auto& [key, row] : rows_) {
        if (row) {
            row->deleteLater();
        }
    }
    rows_.clear();
    for (const QPointer<QMenu>& submenu : submenus_) {
        if (submenu) {
            submenu->deleteLater();
        }
    }
    submenus_.clear();
}

}  // namespace wl::desktop::qt
