#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <memory>
#include <vector>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

class SwitchListModel;

// A menu's rows of switches as one widget: a list that paints only the rows on screen and scrolls
// when they do not all fit, in place of a widget per row. It acts as the rows would: the pointer
// highlights the row under it, a click on a row toggles its switch, the arrows, Page Up/Down, Home
// and End move the highlight, Space and Enter toggle the highlighted row's switch, and every other
// key (Escape, Left, shortcuts) goes on to the menu around it. Toggling never closes the menu.
class SwitchList : public QListView {
    Q_OBJECT

public:
    explicit SwitchList(QWidget* parent);

    // Shows `items` (each with a view; all drawn at the size of the first) from the top, with
    // nothing highlighted, at most `maximumHeight` pixels tall.
    void setRows(std::vector<std::shared_ptr<platform::ui::MenuItem>> items, int maximumHeight);
    // Repaints the rows on screen: their views may have gained subviews (icons) since.
    void refresh();

    const SwitchListModel& rows() const { return *rows_; }
    // How many rows show, whole or in part, when the list is scrolled to the top.
    int rowsShownFromTheTop() const;
    // Where the row `row` is drawn, in the list's coordinates; empty when it is scrolled out.
    QRect rowRect(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void highlightUnderPointer(const QPoint& position);
    void highlightFirstRow();

    SwitchListModel* rows_;
    QPersistentModelIndex pressed_;
};

}  // namespace wl::desktop::qt
