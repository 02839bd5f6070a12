/*
 * Draws a square picture at whatever pixel size is asked for, from a handful of PNG files of fixed
 * sides. Painting goes from paint through scaledPixmap to pixmap, which is the one place that
 * reads, scales and restyles. Finished pixmaps go into the process-wide QPixmapCache, so an engine
 * and its clones share them, and the engine itself holds nothing but its folder and sides.
 */
#include "platform/desktop/qt/StatusPictureEngine.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <utility>

namespace wl::desktop::qt {

StatusPictureEngine::StatusPictureEngine(QString folder, QList<int> sides)
    : folder_(std::move(folder)), sides_(std::move(sides)) {}

// With sides 16, 32 and 64, a wanted side of 20 takes 32, and 100 falls back to 64, to be scaled
// up. The binary search needs ascending sides, and back() needs at least one.
int StatusPictureEngine::sideCovering(const QSize& size) const {
    const int wanted = std::max(size.width(), size.height());
    const auto covering = std::lower_bound(sides_.begin(), sides_.end(), wanted);
    return covering != sides_.end() ? *covering : sides_.back();
}

void StatusPictureEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                QIcon::State state) {
    // The rectangle is in logical units: 22 by 22 at a ratio of 2 asks for 44 by 44 pixels, so the
    // picture stays sharp.
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = scaledPixmap(rect.size() * scale, mode, state, scale);
    picture.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, picture);
}

QSize StatusPictureEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // The drawings are square: the largest square that fits.
    const int side = std::min(size.width(), size.height());
    return side > 0 ? QSize(side, side) : QSize();
}

QPixmap StatusPictureEngine::pixmap(const QSize& asked, QIcon::Mode mode, QIcon::State state) {
    const QSize size = actualSize(asked, mode, state);
    if (size.isEmpty() || sides_.isEmpty()) {
        return {};
    }
    // The state is left out because it does not change the picture; the mode does.
    const QString cacheKey = QStringLiteral("wickerlane-status:%1:%2x%3:%4")
                                 .arg(folder_)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(mode));
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) {
        return cached;
    }
    QImageReader reader(
        folder_ + QLatin1Char('/') + QString::number(sideCovering(size)) + QStringLiteral(".png"),
        "png");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    // Returns before the insert, so a failed read is not cached and the next call tries the file
    // again.
    if (picture.isNull()) {
        return {};
    }
    if (picture.size() != size) {
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap drawn = QPixmap::fromImage(std::move(picture));
    if (mode != QIcon::Normal) {
        // Disabled and selected images are derived from the normal one as the style does it for
        // every icon.
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    QPixmapCache::insert(cacheKey, drawn);
    return drawn;
}

QPixmap StatusPictureEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                          qreal) {
    return pixmap(size, mode, state);
}

QList<QSize> StatusPictureEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {};
}

QString StatusPictureEngine::key() const {
    return QStringLiteral("wickerlane-status-picture");
}

QIconEngine* StatusPictureEngine::clone() const {
    return new StatusPictureEngine(folder_, sides_);
}

}  // namespace wl::desktop::qt
