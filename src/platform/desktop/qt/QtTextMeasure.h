#pragma once

#include <QFont>
#include <string_view>

#include "platform/TextMeasure.h"

namespace wl::desktop::qt {

// The font the model's sizes mean: the application's font with an em of `size` model units. The
// model's frames are in the menu's logical pixels, so a "13 point" font is 13 of those units
// tall; rows laid out with widths measured in this font therefore fit their labels.
QFont systemFontOfSize(double size);

class QtTextMeasure : public platform::TextMeasure {
public:
    double widthOfString(std::string_view text, double pointSize) override;
};

}  // namespace wl::desktop::qt
