/*
 * Pairs an icon with a changeable logical size and rasterises it only on request, for the given
 * pixel ratio.
 */
#include "platform/desktop/qt/QtImage.h"

#include <cmath>
#include <utility>

namespace wl::desktop::qt {

QtImage::QtImage(QIcon icon, std::string description, platform::Size size)
    : icon_(std::move(icon)), description_(std::move(description)), size_(size) {}

QPixmap QtImage::pixmap(qreal devicePixelRatio) const {
    // Rounded to whole logical pixels: 16.4 becomes 16, while 0.4 becomes 0 and yields the null
    // pixmap below.
    const QSize logical(static_cast<int>(std::lround(size_.width)),
                        static_cast<int>(std::lround(size_.height)));
    if (icon_.isNull() || logical.isEmpty()) {
        return {};
    }
    return icon_.pixmap(logical, devicePixelRatio);
}

QIcon iconOf(const platform::ImageRef& image) {
    if (const auto* qtImage = dynamic_cast<const QtImage*>(image.get())) {
        return qtImage->icon();
    }
    return {};
}

}  // namespace wl::desktop::qt
