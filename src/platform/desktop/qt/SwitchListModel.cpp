/*
 * Presents menu items to a list view as rows whose check state is that of a switch inside each
 * item's view. Reads go through rowView and firstSwitch to the live items, so no check state is
 * kept here that could drift from them. A change through setData ends in toggle, which flips the
 * switch, runs its action and then tells the view.
 */
#include "platform/desktop/qt/SwitchListModel.h"

#include "platform/desktop/qt/QtViewRenderer.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// The row's first switch: the one a click or a key on the row turns.
ui::Switch* firstSwitch(const ui::View& row) {
    // Looks at direct subviews only; a null entry fails the cast and is passed over.
    for (const auto& view : row.subviews()) {
        if (auto* control = dynamic_cast<ui::Switch*>(view.get())) {
            return control;
        }
    }
    return nullptr;
}

}  // namespace

void SwitchListModel::setRows(std::vector<std::shared_ptr<ui::MenuItem>> items) {
    // Compares pointers, not contents. Skipping the reset keeps the indexes the view holds valid.
    if (items == items_) {
        return;
    }
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int SwitchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

const ui::View* SwitchListModel::rowView(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(items_.size())) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index.row())]->view.get();
}

const ui::Switch* SwitchListModel::switchOf(const QModelIndex& index) const {
    const ui::View* row = rowView(index);
    return row != nullptr ? firstSwitch(*row) : nullptr;
}

QVariant SwitchListModel::data(const QModelIndex& index, int role) const {
    const ui::View* row = rowView(index);
    if (row == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            // The name the row's switch goes by when drawn as a widget of its own.
            const ui::Switch* control = firstSwitch(*row);
            return control != nullptr ? labelTextBefore(*row, *control) : QString();
        }
        case Qt::CheckStateRole: {
            const ui::Switch* control = firstSwitch(*row);
            if (control == nullptr) {
                return {};
            }
            return control->state == ui::ControlState::On ? Qt::Checked : Qt::Unchecked;
        }
        default:
            return {};
    }
}

Qt::ItemFlags SwitchListModel::flags(const QModelIndex& index) const {
    const ui::View* row = rowView(index);
    if (row == nullptr || !items_[static_cast<std::size_t>(index.row())]->enabled) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const ui::Switch* control = firstSwitch(*row);
    if (control != nullptr && control->enabled) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool SwitchListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !flags(index).testFlag(Qt::ItemIsUserCheckable)) {
        return false;
    }
    const bool on = value.value<Qt::CheckState>() == Qt::Checked;
    // A row already in the wanted state counts as set, without running the action: Checked on a
    // switch that is On returns true here.
    if (on == (data(index, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)) {
        return true;
    }
    return toggle(index);
}

bool SwitchListModel::toggle(const QModelIndex& index) {
    if (!flags(index).testFlag(Qt::ItemIsUserCheckable)) {
        return false;
    }
    // Held for the action, which may hand the menu a new model and so drop these rows.
    const std::shared_ptr<ui::MenuItem> item = items_[static_cast<std::size_t>(index.row())];
    // The checkable flag has shown that the item, its view and the switch exist, so no null checks
    // follow.
    ui::Switch* control = firstSwitch(*item->view);
    // Flipped before perform, so that the action finds the new state in the switch.
    control->state =
        control->state == ui::ControlState::On ? ui::ControlState::Off : ui::ControlState::On;
    control->perform();
    // The rows may be different ones by now. If row 4 was toggled and 3 rows remain, the first
    // test fails; if another item stands at row 4, the second does, and no change is announced for
    // it.
    if (index.row() < rowCount() && items_[static_cast<std::size_t>(index.row())] == item) {
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

}  // namespace wl::desktop::qt
