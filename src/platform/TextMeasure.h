#pragma once

#include <string_view>

namespace wl::platform {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width in points of `text` drawn in the system font at `pointSize`; 0 for the empty string.
    virtual double widthOfString(std::string_view text, double pointSize) = 0;
};

}  // namespace wl::platform
