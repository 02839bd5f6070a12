#pragma once

#include <string>
#include <utility>

#include "platform/Images.h"

namespace wl::sim::detail {

// An image that is only its description and size.
class SimImage : public platform::Image {
public:
    SimImage(std::string description, Size size)
        : description_(std::move(description)), size_(size) {}
    std::string description() const override { return description_; }
    Size size() const override { return size_; }
    void setSize(Size size) override { size_ = size; }

private:
    std::string description_;
    Size size_;
};

}  // namespace wl::sim::detail
