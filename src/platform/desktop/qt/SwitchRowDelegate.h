#pragma once

#include <QAbstractItemDelegate>

namespace wl::desktop::qt {

class SwitchListModel;

// Paints a row of a SwitchList from its model view, as the widgets built from the same view would
// look: labels in the menu's label font, images by their scaling rule, switches as a switch widget
// draws itself. The highlighted row (the list's current one) gets the menu's highlight and its
// switch the focus ring. Rows are painted only when they are on screen.
class SwitchRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    SwitchRowDelegate(const SwitchListModel& rows, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const SwitchListModel& rows_;
};

}  // namespace wl::desktop::qt
