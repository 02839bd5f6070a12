/*
 * Measures text in the application's font and caches each width by text and size. The cached
 * widths hold for measuredFont_ only, so every measurement first compares that with the current
 * application font.
 */
#include "platform/desktop/qt/QtTextMeasure.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace wl::desktop::qt {

QFont systemFontOfSize(double size) {
    QFont font = QApplication::font();
    // Pixel sizes are whole and must be above zero: 12.6 becomes 13, and 0.3 rounds to 0 and is
    // raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

std::size_t QtTextMeasure::KeyHash::operator()(const Key& key) const {
    return std::hash<std::string>()(key.text) ^ (std::hash<double>()(key.pointSize) << 1);
}

double QtTextMeasure::widthOfString(std::string_view text, double pointSize) {
    if (text.empty()) {
        return 0;
    }
    // This must come before the lookup, or a width from the old font could be returned.
    if (QApplication::font() != measuredFont_) {
        measuredFont_ = QApplication::font();
        widths_.clear();
    }
    Key key{std::string(text), pointSize};
    if (const auto known = widths_.find(key); known != widths_.end()) {
        return known->second;
    }
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const double width = QFontMetricsF(systemFontOfSize(pointSize)).horizontalAdvance(string);
    widths_.emplace(std::move(key), width);
    return width;
}

}  // namespace wl::desktop::qt
