/*
 * Hands out simulated status items whose icon and menu changes are both kept in the item and
 * logged to a shared StatusRecord, which they hold only weakly.
 */
#include "platform/sim/SimStatusBar.h"

namespace wl::sim::detail {

void SimStatusButton::setImage(platform::ImageRef image) {
    image_ = std::move(image);
    if (auto record = record_.lock()) {
        record->iconHistory.push_back(image_ ? image_->description() : "(none)");
    }
}

SimStatusItem::SimStatusItem(std::weak_ptr<StatusRecord> record, bool hasButton)
    : record_(std::move(record)) {
    if (hasButton) {
        button_ = std::make_unique<SimStatusButton>(record_);
    }
}

void SimStatusItem::setMenu(std::shared_ptr<platform::ui::MenuModel> menu) {
    menu_ = std::move(menu);
    if (auto record = record_.lock()) {
        record->currentMenu = menu_;
        ++record->menusAttached;
    }
}

std::shared_ptr<platform::StatusItem> SimStatusBar::statusItemWithLength(double) {
    // An item fixes at creation whether it has a button; changing itemsHaveButton later affects
    // new items only.
    return std::make_shared<SimStatusItem>(record, itemsHaveButton);
}

}  // namespace wl::sim::detail
