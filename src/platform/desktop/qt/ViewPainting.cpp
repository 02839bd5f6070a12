#include "platform/desktop/qt/ViewPainting.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtViewRenderer.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Where `source` goes inside `bounds` under the model's scaling rule.
QRectF scaledPlacement(QSizeF source, const QRectF& bounds, ui::ImageScaling scaling) {
    QSizeF size = source;
    switch (scaling) {
        case ui::ImageScaling::AxesIndependently:
            return bounds;
        case ui::ImageScaling::None:
            break;
        case ui::ImageScaling::ProportionallyDown:
            if (size.width() > bounds.width() || size.height() > bounds.height()) {
                size.scale(bounds.size(), Qt::KeepAspectRatio);
            }
            break;
        case ui::ImageScaling::ProportionallyUpOrDown:
            size.scale(bounds.size(), Qt::KeepAspectRatio);
            break;
    }
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                  size.width(), size.height());
}

// The picture an image shows in a frame of `size`: asked for at the frame's size, the icon may
// answer with a smaller picture, which the scaling rule may then enlarge. Painting and preparing
// ask alike, so that what is prepared is what painting finds in the icon's cache.
QPixmap pictureFor(const ui::ImageView& view, QSize size, qreal devicePixelRatio) {
    const QIcon icon = iconOf(view.image);
    return icon.isNull() ? QPixmap() : icon.pixmap(size, devicePixelRatio);
}

}  // namespace

void paintSwitch(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool checked,
                 bool enabled, SwitchFocus focus) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Track: a pill as tall as the bounds allow at a 2:1 ratio, centred.
    const qreal trackHeight = std::min<qreal>(bounds.height() - 2, (bounds.width() - 2) / 2.0);
    const qreal trackWidth = trackHeight * 2;
    const QRectF track(bounds.left() + (bounds.width() - trackWidth) / 2.0,
                       bounds.top() + (bounds.height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    const qreal radius = trackHeight / 2.0;

    QColor trackColor = checked ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid);
    if (!enabled) {
        trackColor.setAlphaF(0.4);
    }
    painter.setPen(QPen(palette.color(QPalette::Dark), 1));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 2;
    const qreal knobDiameter = trackHeight - 2 * inset;
    const qreal knobX = checked ? track.right() - inset - knobDiameter : track.left() + inset;
    const QColor knobColor = palette.color(enabled ? QPalette::Base : QPalette::Window);
    painter.setPen(QPen(palette.color(QPalette::Shadow), 0.5));
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(knobX, track.top() + inset, knobDiameter, knobDiameter));

    if (focus == SwitchFocus::Shown) {
        // The text colour stands out against both track colours.
        painter.setPen(QPen(palette.color(QPalette::Text), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    painter.restore();
}

void paintImage(QPainter& painter, const QRectF& bounds, const ui::ImageView& view,
                qreal devicePixelRatio) {
    const QPixmap pixmap = pictureFor(view, bounds.size().toSize(), devicePixelRatio);
    if (pixmap.isNull()) {
        return;
    }
    const QRectF target = scaledPlacement(pixmap.deviceIndependentSize(), bounds, view.scaling);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

void preparePictures(const ui::View& view, qreal devicePixelRatio) {
    const double height = view.frame().size.height;
    for (const auto& subview : view.subviews()) {
        if (!subview) {
            continue;
        }
        if (const auto* image = dynamic_cast<const ui::ImageView*>(subview.get())) {
            pictureFor(*image, qtGeometry(subview->frame(), height).size(), devicePixelRatio);
        }
        preparePictures(*subview, devicePixelRatio);
    }
}

}  // namespace wl::desktop::qt
