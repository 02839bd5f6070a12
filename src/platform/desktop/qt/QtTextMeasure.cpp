#include "platform/desktop/qt/QtTextMeasure.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace wl::desktop::qt {

QFont systemFontOfSize(double size) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

double QtTextMeasure::widthOfString(std::string_view text, double pointSize) {
    if (text.empty()) {
        return 0;
    }
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QFontMetricsF(systemFontOfSize(pointSize)).horizontalAdvance(string);
}

}  // namespace wl::desktop::qt
