#include "platform/desktop/qt/SwitchList.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/desktop/qt/SwitchKeys.h"
#include "platform/desktop/qt/SwitchListModel.h"
#include "platform/desktop/qt/SwitchRowDelegate.h"

namespace wl::desktop::qt {

namespace {

bool isMovementKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

SwitchList::SwitchList(QWidget* parent) : QListView(parent), rows_(new SwitchListModel(this)) {
    setModel(rows_);
    setItemDelegate(new SwitchRowDelegate(*rows_, this));
    // Every row has the size of the first: laying out a thousand rows measures one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The menu's own background shows behind the rows, as behind widgets in a menu.
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SwitchList::setRows(std::vector<std::shared_ptr<platform::ui::MenuItem>> items,
                         int maximumHeight) {
    rows_->setRows(std::move(items));
    const QSize row = rows_->rowCount() > 0 ? sizeHintForIndex(rows_->index(0, 0)) : QSize(0, 0);
    const int contentHeight = row.height() * rows_->rowCount();
    const int height = std::min(contentHeight, std::max(row.height(), maximumHeight));
    const int scrollBar = contentHeight > height ? verticalScrollBar()->sizeHint().width() : 0;
    setFixedSize(row.width() + scrollBar, height);
    scrollToTop();
    setCurrentIndex(QModelIndex());
}

void SwitchList::refresh() {
    viewport()->update();
}

int SwitchList::rowsShownFromTheTop() const {
    if (rows_->rowCount() == 0) {
        return 0;
    }
    const int rowHeight = std::max(1, sizeHintForIndex(rows_->index(0, 0)).height());
    return std::min(rows_->rowCount(), (height() + rowHeight - 1) / rowHeight);
}

QRect SwitchList::rowRect(int row) const {
    const QRect rect = visualRect(rows_->index(row, 0));
    return rect.intersects(viewport()->rect()) ? rect.translated(viewport()->pos()) : QRect();
}

void SwitchList::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        event->ignore();  // shortcuts belong to the menu
        return;
    }
    if (turnsASwitch(event->key())) {
        if (!event->isAutoRepeat()) {
            rows_->toggle(currentIndex());
        }
        event->accept();
        return;
    }
    if (isMovementKey(event->key())) {
        if (!currentIndex().isValid()) {
            highlightFirstRow();
        } else {
            QListView::keyPressEvent(event);
        }
        event->accept();
        return;
    }
    // Escape, Left and the rest close or move the menu around the list.
    event->ignore();
}

void SwitchList::keyReleaseEvent(QKeyEvent* event) {
    takeReleaseOfSwitchKey(event);
}

void SwitchList::highlightUnderPointer(const QPoint& position) {
    const QModelIndex index = indexAt(position);
    if (index == currentIndex()) {
        return;
    }
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    // The row under the pointer is on screen already; it must not scroll away under it.
    setAutoScroll(false);
    setCurrentIndex(index.flags().testFlag(Qt::ItemIsEnabled) ? index : QModelIndex());
    setAutoScroll(true);
}

void SwitchList::highlightFirstRow() {
    for (int row = 0; row < rows_->rowCount(); ++row) {
        const QModelIndex index = rows_->index(row, 0);
        if (index.flags().testFlag(Qt::ItemIsEnabled)) {
            setCurrentIndex(index);
            return;
        }
    }
}

void SwitchList::mouseMoveEvent(QMouseEvent* event) {
    highlightUnderPointer(event->position().toPoint());
    event->accept();
}

void SwitchList::mousePressEvent(QMouseEvent* event) {
    highlightUnderPointer(event->position().toPoint());
    pressed_ =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    // Taken here, so that the menu does not read the press as a choice and close.
    event->accept();
}

void SwitchList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex released = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed_.isValid() && released == pressed_) {
        rows_->toggle(released);
    }
    pressed_ = QModelIndex();
    event->accept();
}

void SwitchList::mouseDoubleClickEvent(QMouseEvent* event) {
    // Every click of a double click toggles, as on a switch widget.
    mousePressEvent(event);
}

void SwitchList::wheelEvent(QWheelEvent* event) {
    QListView::wheelEvent(event);
    // The rows moved under a pointer that did not.
    highlightUnderPointer(event->position().toPoint());
}

void SwitchList::leaveEvent(QEvent* event) {
    setCurrentIndex(QModelIndex());
    QListView::leaveEvent(event);
}

void SwitchList::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Reached from the keyboard (the menu opened on it): start on the first row, as a menu does.
    if (event->reason() != Qt::MouseFocusReason && !currentIndex().isValid()) {
        highlightFirstRow();
    }
}

}  // namespace wl::desktop::qt
