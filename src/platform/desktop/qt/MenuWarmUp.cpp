#include "platform/desktop/qt/MenuWarmUp.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/RenderedMenu.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/SwitchListModel.h"
#include "platform/desktop/qt/ViewPainting.h"

namespace wl::desktop::qt {

namespace {

// Start-up hands over a model or two in quick succession (the first before the installed
// applications are read); only the one that stays is worth preparing.
constexpr int kSettleMilliseconds = 250;

// What an opening does before the menu is drawn, short of showing it: the model rendered, the
// style's polish and the layout. The window is left to the opening: asking for it ahead marks the
// menu as wanting a native window, and later openings then cost more.
void prepareForOpening(QMenu& menu, const std::shared_ptr<platform::ui::MenuModel>& model) {
    renderMenu(menu, model);
    menu.ensurePolished();
    menu.adjustSize();
}

SwitchList* listOf(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    return actions.size() == 1 ? qobject_cast<SwitchList*>(rowWidget(actions.front())) : nullptr;
}

}  // namespace

MenuWarmUp::MenuWarmUp(QMenu& menu, ModelSource model) : menu_(menu), model_(std::move(model)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MenuWarmUp::runNextStep);
    connect(&menu_, &QMenu::aboutToHide, this, [this] {
        if (!done_) {
            startAfter(0);
        }
    });
}

void MenuWarmUp::modelChanged() {
    startAfter(kSettleMilliseconds);
}

void MenuWarmUp::startAfter(int milliseconds) {
    done_ = false;
    steps_.clear();
    steps_.push_back([this] { prepareMenus(); });
    timer_.start(milliseconds);
}

void MenuWarmUp::runNextStep() {
    if (menu_.isVisible()) {
        // The opening does what is left; once the menu closes, the preparation starts again.
        steps_.clear();
        return;
    }
    if (!steps_.empty()) {
        const std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    if (steps_.empty()) {
        done_ = true;
    } else {
        timer_.start(0);
    }
}

void MenuWarmUp::prepareMenus() {
    prepareForOpening(menu_, model_());
    for (QAction* action : menu_.actions()) {
        if (QPointer<QMenu> submenu = action->menu()) {
            steps_.push_back([this, submenu] {
                if (submenu) {
                    prepareForOpening(*submenu, RenderedMenu::of(*submenu).model());
                    prepareListRows(*submenu);
                    steps_.push_back([submenu] {
                        if (submenu) {
                            submenu->grab();
                        }
                    });
                }
            });
        }
    }
    steps_.push_back([menu = QPointer<QMenu>(&menu_)] {
        if (menu) {
            menu->grab();
        }
    });
}

void MenuWarmUp::prepareListRows(QMenu& submenu) {
    const QPointer<SwitchList> list = listOf(submenu);
    if (!list) {
        return;
    }
    const int shown = list->rowsShownFromTheTop();
    for (int row = 0; row < shown; ++row) {
        steps_.push_back([list, row] {
            if (!list) {
                return;
            }
            if (const platform::ui::View* view = list->rows().rowView(list->rows().index(row))) {
                preparePictures(*view, list->devicePixelRatioF());
            }
        });
    }
}

}  // namespace wl::desktop::qt
