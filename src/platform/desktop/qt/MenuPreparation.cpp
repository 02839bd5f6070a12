#include "platform/desktop/qt/MenuPreparation.h"

#include <QAction>
#include <QBackingStore>
#include <QMenu>

#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/SwitchListModel.h"
#include "platform/desktop/qt/ViewPainting.h"

namespace wl::desktop::qt {

namespace {

SwitchList* listOf(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    return actions.size() == 1 ? qobject_cast<SwitchList*>(rowWidget(actions.front())) : nullptr;
}

}  // namespace

MenuPreparation::MenuPreparation(QMenu& menu, ModelSource model)
    : QObject(&menu), menu_(&menu), model_(std::move(model)) {
    turn_.setSingleShot(true);
    connect(&turn_, &QTimer::timeout, this, &MenuPreparation::runNextStep);
}

bool MenuPreparation::isDone() const {
    const std::shared_ptr<platform::ui::MenuModel> model = model_();
    return model != nullptr && prepared_.lock() == model;
}

void MenuPreparation::start() {
    const std::shared_ptr<platform::ui::MenuModel> model = model_();
    // An empty menu is not opened; laid out, its window would be sized empty, which Qt does not
    // map again until it is resized while shown.
    if (!menu_ || menu_->isVisible() || !model || model->items().empty() || isDone() ||
        (turn_.isActive() && preparing_.lock() == model)) {
        return;
    }
    preparing_ = model;
    steps_.clear();
    steps_.push_back([this] { renderAndLayOut(); });
    // Created ahead, the window is mapped at the opening without waiting for its creation.
    // createWinId() makes it as showing the menu would; winId() would in addition mark the menu
    // as wanting a native window, which makes every later opening cost more.
    steps_.push_back([this] { menu_->createWinId(); });
    steps_.push_back([this] { prepareIconsOfFirstScreen(); });
    // Drawn once into the window's own buffer: the glyphs of the texts shown, the style's painting
    // code and the fonts load, and the buffer (shared with the X server) is allocated and its
    // pages touched, which the first showing would otherwise wait for.
    steps_.push_back([this] { drawIntoWindowBuffer(); });
    turn_.start(0);
}

void MenuPreparation::runNextStep() {
    const std::shared_ptr<platform::ui::MenuModel> model = model_();
    if (!menu_ || menu_->isVisible() || model != preparing_.lock()) {
        // The opening did what was left, or a new model came: it is prepared at the next start.
        steps_.clear();
        return;
    }
    if (!steps_.empty()) {
        const std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    if (steps_.empty()) {
        prepared_ = model;
    } else {
        turn_.start(0);
    }
}

void MenuPreparation::renderAndLayOut() {
    renderMenu(*menu_, model_());
    menu_->ensurePolished();
    // The size the opening gives it. adjustSize() would cap a window at two thirds of the screen,
    // and the opening would then lay out and allocate the window's buffer again.
    menu_->resize(menu_->sizeHint());
}

// Not flushed: the window is not mapped, and the showing repaints all of it.
void MenuPreparation::drawIntoWindowBuffer() {
    QBackingStore* buffer = menu_->backingStore();
    if (buffer == nullptr) {
        menu_->grab();
        return;
    }
    const QRect area(QPoint(), menu_->size());
    buffer->resize(area.size());
    buffer->beginPaint(area);
    if (QPaintDevice* device = buffer->paintDevice()) {
        menu_->render(device);
    }
    buffer->endPaint();
}

// One step per row: each looks up and decodes one icon (a theme search and a file read).
void MenuPreparation::prepareIconsOfFirstScreen() {
    const QPointer<SwitchList> list = listOf(*menu_);
    if (!list) {
        return;
    }
    const int shown = list->rowsShownFromTheTop();
    for (int row = shown - 1; row >= 0; --row) {
        steps_.push_front([list, row] {
            if (!list || row >= list->rows().rowCount()) {
                return;
            }
            if (const platform::ui::View* view = list->rows().rowView(list->rows().index(row))) {
                preparePictures(*view, list->devicePixelRatioF());
            }
        });
    }
}

}  // namespace wl::desktop::qt
