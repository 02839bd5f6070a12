#pragma once

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// The rows of a menu drawn as one list: each a model menu item with a view, named by the label
// before the view's switch and checked as that switch is. The list holds the items, not copies, so
// a view the model gains later (a row's icon) is drawn at the next paint, and toggling a row acts
// on the switch of the model it came from.
class SwitchListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows `items` from now on; every item must have a view. The items shown already change
    // nothing (a menu prepared before it opens is handed its rows again when it does).
    void setRows(std::vector<std::shared_ptr<platform::ui::MenuItem>> items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only the check state can be set, and setting it is the user toggling the row's switch.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The view of the row at `index`; null for an index outside the rows.
    const platform::ui::View* rowView(const QModelIndex& index) const;
    // The user toggles the row's switch: the switch takes the other state and its action runs.
    // False, doing nothing, when the row has no switch or it or its item is disabled.
    bool toggle(const QModelIndex& index);

private:
    const platform::ui::Switch* switchOf(const QModelIndex& index) const;

    std::vector<std::shared_ptr<platform::ui::MenuItem>> items_;
};

}  // namespace wl::desktop::qt
