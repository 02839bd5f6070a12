#pragma once

#include <QFont>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/TextMeasure.h"

namespace wl::desktop::qt {

// The font the model's sizes mean: the application's font with an em of `size` model units. The
// model's frames are in the menu's logical pixels, so a "13 point" font is 13 of those units
// tall; rows laid out with widths measured in this font therefore fit their labels.
QFont systemFontOfSize(double size);

// Widths are remembered per text and size: a menu build measures every installed application's
// name, and the names rarely change between builds. A change of the application's font forgets
// them all.
class QtTextMeasure : public platform::TextMeasure {
public:
    double widthOfString(std::string_view text, double pointSize) override;

private:
    struct Key {
        std::string text;
        double pointSize = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    QFont measuredFont_;
    std::unordered_map<Key, double, KeyHash> widths_;
};

}  // namespace wl::desktop::qt
