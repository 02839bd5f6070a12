/*
 * Paints one list row straight from its tree of views, without creating widgets. The paint method
 * settles the highlight, palette, style and pixel ratio once, and paintSubviews carries them down
 * the tree, placing each view inside its parent and drawing labels, switches and images by type.
 * The views are read through the model at each paint, so nothing about a row is remembered between
 * calls.
 */
#include "platform/desktop/qt/SwitchRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "platform/desktop/qt/DisplayedTexts.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/QtViewRenderer.h"
#include "platform/desktop/qt/SwitchListModel.h"
#include "platform/desktop/qt/ViewPainting.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Holds references, so it must not outlive the paint call whose palette and style it points to.
struct RowLook {
    const QPalette& palette;
    const QStyle& style;
    qreal devicePixelRatio;
    bool highlighted;
};

void paintLabel(QPainter& painter, const QRect& bounds, const ui::Label& label,
                const ui::View& container, const RowLook& look) {
    // Saved and restored so that the font and the narrower clip do not carry over to the next
    // subview.
    painter.save();
    painter.setFont(systemFontOfSize(kLabelFontSize));
    painter.setClipRect(bounds, Qt::IntersectClip);
    // Plain text, never markup: names come from other programs.
    look.style.drawItemText(&painter, bounds, Qt::AlignLeft | Qt::AlignVCenter, look.palette,
                            label.enabled, displayedLabelText(label, &container),
                            QPalette::WindowText);
    painter.restore();
}

// `view`'s subviews, each in its frame (bottom-left origin) inside `bounds`.
void paintSubviews(QPainter& painter, const ui::View& view, const QRect& bounds,
                   const RowLook& look) {
    const double height = view.frame().size.height;
    for (const auto& subview : view.subviews()) {
        if (!subview) {
            continue;
        }
        // In a view 30 high, a subview at y 4 and 20 high starts 30 - 4 - 20 = 6 below the top;
        // the translation then moves it to its place in the painter's coordinates.
        const QRect frame = qtGeometry(subview->frame(), height).translated(bounds.topLeft());
        if (const auto* label = dynamic_cast<const ui::Label*>(subview.get())) {
            paintLabel(painter, frame, *label, view, look);
        } else if (const auto* control = dynamic_cast<const ui::Switch*>(subview.get())) {
            paintSwitch(painter, QRectF(frame), look.palette,
                        control->state == ui::ControlState::On, control->enabled,
                        look.highlighted ? SwitchFocus::Shown : SwitchFocus::Hidden);
        } else if (const auto* image = dynamic_cast<const ui::ImageView*>(subview.get())) {
            paintImage(painter, QRectF(frame), *image, look.devicePixelRatio);
        }
        // The subview's frame becomes the new bounds, so offsets add up level by level and
        // children are drawn over their parent.
        paintSubviews(painter, *subview, frame, look);
    }
}

}  // namespace

SwitchRowDelegate::SwitchRowDelegate(const SwitchListModel& rows, QObject* parent)
    : QAbstractItemDelegate(parent), rows_(rows) {}

void SwitchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const ui::View* row = rows_.rowView(index);
    if (row == nullptr) {
        return;
    }
    // The list sets this state on its current row only while it has the keyboard focus.
    const bool highlighted = option.state.testFlag(QStyle::State_HasFocus);
    if (highlighted) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        // Light enough that the switch's own highlight colour still shows on it.
        highlight.setAlphaF(0.25);
        painter->fillRect(option.rect, highlight);
    }
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const qreal ratio = option.widget != nullptr ? option.widget->devicePixelRatioF() : 1.0;
    QPalette palette = option.palette;
    // A row whose item is disabled arrives without State_Enabled; the copied palette then answers
    // with its disabled colours.
    if (!option.state.testFlag(QStyle::State_Enabled)) {
        palette.setCurrentColorGroup(QPalette::Disabled);
    }
    paintSubviews(*painter, *row, option.rect, RowLook{palette, *style, ratio, highlighted});
}

QSize SwitchRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const ui::View* row = rows_.rowView(index);
    // Only the size is used, so the height given for flipping the origin has no bearing on the
    // result.
    return row != nullptr ? qtGeometry(row->frame(), row->frame().size.height).size() : QSize();
}

}  // namespace wl::desktop::qt
