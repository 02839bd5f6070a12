/*
 * Turns a tree of model views into a matching tree of Qt widgets, and can later point that tree at
 * another set of views. createWidgetForView builds recursively, choosing a widget by each view's
 * dynamic type and placing children with qtGeometry, which flips the vertical axis.
 * rebindWidgetForView walks widgets and views in parallel and swaps the models of switches and
 * images only. It pairs children by position, so the widget tree must keep the order and shape it
 * was created with.
 */
#include "platform/desktop/qt/QtViewRenderer.h"

#include <QLabel>
#include <QPainter>
#include <QString>
#include <cmath>

#include "platform/desktop/qt/DisplayedTexts.h"
#include "platform/desktop/qt/QtSwitch.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/ViewPainting.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Rounds to the nearest whole pixel, with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int toPixels(double value) {
    return static_cast<int>(std::lround(value));
}

// An image view: the model image drawn into the frame by the model's scaling rule.
class ImageViewWidget : public QWidget {
public:
    ImageViewWidget(std::shared_ptr<ui::ImageView> model, QWidget* parent)
        : QWidget(parent), model_(std::move(model)) {
        // Mouse events pass through the image to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setModel(std::shared_ptr<ui::ImageView> model) { model_ = std::move(model); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintImage(painter, QRectF(rect()), *model_, devicePixelRatioF());
    }

private:
    std::shared_ptr<ui::ImageView> model_;
};

QWidget* createLabel(const ui::Label& model, const ui::View* row, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Never markup: a name such as "<b>x</b>" or one with a link must show as typed.
    label->setTextFormat(Qt::PlainText);
    // The row is passed along because the displayed text can depend on the container as well as on
    // the label; it is null for a label that is itself the top view.
    label->setText(displayedLabelText(model, row));
    label->setFont(systemFontOfSize(kLabelFontSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(model.selectable || model.editable ? Qt::TextSelectableByMouse
                                                                      : Qt::NoTextInteraction);
    label->setFrameShape(model.bordered ? QFrame::Box : QFrame::NoFrame);
    label->setAutoFillBackground(model.backgroundColor != ui::NamedColor::Clear);
    label->setEnabled(model.enabled);
    // Clicks on a label fall through to the row, as on a plain text field in a menu.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds the widget for one view, then calls itself for the subviews with this view as their
// container. The container is null only for the top view, so a switch that is itself the top view
// gets no accessible name.
QWidget* createWidget(const std::shared_ptr<ui::View>& view, const ui::View* container,
                      QWidget* parent) {
    QWidget* widget = nullptr;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
        widget = createLabel(*label, container, parent);
    } else if (auto model = std::dynamic_pointer_cast<ui::Switch>(view)) {
        auto* control = new QtSwitch(model, parent);
        if (container != nullptr) {
            control->setAccessibleName(labelTextBefore(*container, *model));
        }
        widget = control;
    } else if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view)) {
        widget = new ImageViewWidget(image, parent);
    } else {
        widget = new QWidget(parent);
    }

    // Children are flipped against this view's own height, because their frames are relative to
    // it.
    const platform::Rect frame = view->frame();
    for (const auto& subview : view->subviews()) {
        QWidget* child = createWidget(subview, view.get(), widget);
        child->setGeometry(qtGeometry(subview->frame(), frame.size.height));
    }
    return widget;
}

// Keyboard focus that reaches a row (the menu gives it when the row is selected with the arrow
// keys) goes on to the row's first switch.
void forwardFocusToFirstSwitch(QWidget* row) {
    // A row without a switch keeps its focus policy and gets no proxy.
    if (auto* control = row->findChild<QtSwitch*>()) {
        row->setFocusPolicy(Qt::StrongFocus);
        row->setFocusProxy(control);
    }
}

// Replaces models in place, so the widgets themselves survive. Labels and plain containers have
// nothing to swap and keep what they showed, which is why the new view must display the same
// content. A switch or image whose view is of another type keeps its old model.
void rebindWidget(QWidget& widget, const std::shared_ptr<ui::View>& view) {
    if (auto* control = dynamic_cast<QtSwitch*>(&widget)) {
        if (auto model = std::dynamic_pointer_cast<ui::Switch>(view)) {
            control->setModel(std::move(model));
        }
    } else if (auto* image = dynamic_cast<ImageViewWidget*>(&widget)) {
        if (auto model = std::dynamic_pointer_cast<ui::ImageView>(view)) {
            image->setModel(std::move(model));
        }
    }
    // Children were created in the order of the subviews they stand for.
    const QList<QWidget*> children = widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto& subviews = view->subviews();
    // Stops at the shorter of the two lists, so a mismatch in counts leaves the extra widgets as
    // they were.
    for (qsizetype i = 0; i < children.size() && i < static_cast<qsizetype>(subviews.size()); ++i) {
        rebindWidget(*children[i], subviews[static_cast<std::size_t>(i)]);
    }
}

}  // namespace

// Each label met replaces the one before it: with the subviews "A", "B", control, the result is
// "B". The control is matched by address, so if it is not a direct subview the container's last
// label is returned.
QString labelTextBefore(const ui::View& container, const ui::View& control) {
    QString text;
    for (const auto& sibling : container.subviews()) {
        if (sibling.get() == &control) {
            break;
        }
        if (const auto* label = dynamic_cast<const ui::Label*>(sibling.get())) {
            text = displayedLabelText(*label, &container);
        }
    }
    return text;
}

QRect qtGeometry(platform::Rect frame, double containerHeight) {
    // The distance from the container's top to the frame's top edge: in a container 30 high, a
    // frame at y 4 with height 20 gets 30 - 4 - 20 = 6.
    const double top = containerHeight - frame.origin.y - frame.size.height;
    return QRect(toPixels(frame.origin.x), toPixels(top), toPixels(frame.size.width),
                 toPixels(frame.size.height));
}

QWidget* createWidgetForView(const std::shared_ptr<ui::View>& view, QWidget* parent) {
    QWidget* widget = createWidget(view, nullptr, parent);
    const platform::Size size = view->frame().size;
    // Only the size is set here; the position of the top widget is left to whatever holds it.
    widget->setFixedSize(toPixels(size.width), toPixels(size.height));
    forwardFocusToFirstSwitch(widget);
    return widget;
}

}  // namespace wl::desktop::qt

namespace wl::desktop::qt {

void rebindWidgetForView(QWidget& widget, const std::shared_ptr<ui::View>& view) {
    rebindWidget(widget, view);
}

}  // namespace wl::desktop::qt
