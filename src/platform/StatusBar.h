#pragma once

#include <memory>

#include "platform/Images.h"
#include "platform/UiModel.h"

namespace wl::platform {

inline constexpr double kVariableStatusItemLength = -1.0;

class StatusButton {
public:
    virtual ~StatusButton() = default;
    // Null clears the image (the item then shows no picture).
    virtual void setImage(ImageRef image) = 0;
    virtual ImageRef image() const = 0;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The item's button, or null when the platform gave the item none.
    virtual StatusButton* button() = 0;
    // Replaces the item's menu as a whole; the item owns it from then on.
    virtual void setMenu(std::shared_ptr<ui::MenuModel> menu) = 0;
    virtual std::shared_ptr<ui::MenuModel> menu() const = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A new status item; never null (its button may be).
    virtual std::shared_ptr<StatusItem> statusItemWithLength(double length) = 0;
};

}  // namespace wl::platform
