#pragma once

#include <string>
#include <utility>

#include "platform/Images.h"

namespace wl::desktop {

// Stands in for an installed application's icon when no toolkit supplied one: the workspace's
// contract is an image, never null.
class GenericIcon final : public platform::Image {
public:
    explicit GenericIcon(std::string path) : description_("icon:" + std::move(path)) {}
    std::string description() const override { return description_; }
    platform::Size size() const override { return size_; }
    void setSize(platform::Size size) override { size_ = size; }

private:
    std::string description_;
    platform::Size size_{32, 32};
};

}  // namespace wl::desktop
