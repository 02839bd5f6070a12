#pragma once

#include <QPainter>
#include <QPalette>
#include <QRectF>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// How a switch is drawn: the same for a switch widget and for a switch painted into a list row.
enum class SwitchFocus { Shown, Hidden };

// The switch's track and knob inside `bounds`, in `palette`'s colours; a focus ring when asked.
void paintSwitch(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool checked,
                 bool enabled, SwitchFocus focus);

// The model image of `view` drawn into `bounds` by the view's scaling rule, for a screen of
// `devicePixelRatio`. Draws nothing for an image without a picture.
void paintImage(QPainter& painter, const QRectF& bounds, const platform::ui::ImageView& view,
                qreal devicePixelRatio);

// Looks up and decodes the pictures of `view`'s images (and its subviews') at the sizes its frames
// draw them, for a screen of `devicePixelRatio`, as painting the view would: painting it later
// finds them ready in the icons' caches.
void preparePictures(const platform::ui::View& view, qreal devicePixelRatio);

}  // namespace wl::desktop::qt
