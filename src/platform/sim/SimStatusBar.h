#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/StatusBar.h"

namespace wl::sim::detail {

// What the status items have shown, kept apart from the items so that an item the core still
// holds after the desktop is gone records into nothing.
struct StatusRecord {
    std::vector<std::string> iconHistory;  // image descriptions, "(none)" for a cleared image
    std::shared_ptr<platform::ui::MenuModel> currentMenu;
    int menusAttached = 0;
};

class SimStatusButton : public platform::StatusButton {
public:
    explicit SimStatusButton(std::weak_ptr<StatusRecord> record) : record_(std::move(record)) {}
    void setImage(platform::ImageRef image) override;
    platform::ImageRef image() const override { return image_; }

private:
    std::weak_ptr<StatusRecord> record_;
    platform::ImageRef image_;
};

class SimStatusItem : public platform::StatusItem {
public:
    SimStatusItem(std::weak_ptr<StatusRecord> record, bool hasButton);
    platform::StatusButton* button() override { return button_.get(); }
    void setMenu(std::shared_ptr<platform::ui::MenuModel> menu) override;
    std::shared_ptr<platform::ui::MenuModel> menu() const override { return menu_; }

private:
    std::weak_ptr<StatusRecord> record_;
    std::unique_ptr<SimStatusButton> button_;
    std::shared_ptr<platform::ui::MenuModel> menu_;
};

class SimStatusBar : public platform::StatusBar {
public:
    std::shared_ptr<platform::StatusItem> statusItemWithLength(double length) override;

    std::shared_ptr<StatusRecord> record = std::make_shared<StatusRecord>();
    bool itemsHaveButton = true;
};

}  // namespace wl::sim::detail
