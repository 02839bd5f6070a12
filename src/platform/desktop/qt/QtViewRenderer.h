#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// The model's labels carry no font of their own: they are drawn in the font the menu measures its
// name column with, so the longest name ends before the switch column.
inline constexpr double kLabelFontSize = 13;

// A model frame (bottom-left origin inside a container of height `containerHeight`) as a Qt
// geometry (top-left origin), rounded to whole logical pixels.
QRect qtGeometry(platform::Rect frame, double containerHeight);

// The text of the last label before `control` among `container`'s subviews, as displayed; the name
// a switch goes by. Empty when no label comes before it.
QString labelTextBefore(const platform::ui::View& container, const platform::ui::View& control);

// Builds the widget tree for a view and its subviews as they are now. The top widget is sized to
// the view's frame; every subview is placed by its frame inside its parent. Labels show plain text
// only (names come from other programs). Switches take the text of the label before them in the
// same container as their accessible name. Unknown view kinds show as empty containers.
QWidget* createWidgetForView(const std::shared_ptr<platform::ui::View>& view, QWidget* parent);

// Points a widget tree built by createWidgetForView at `view`, a view that shows the same (the
// same viewKey): its switches act on and show `view`'s switches, its images draw `view`'s images.
void rebindWidgetForView(QWidget& widget, const std::shared_ptr<platform::ui::View>& view);

}  // namespace wl::desktop::qt
