#include "platform/desktop/qt/QtSwitch.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace wl::desktop::qt {

namespace {

bool isActivationKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}

}  // namespace

QtSwitch::QtSwitch(std::shared_ptr<platform::ui::Switch> model, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setModel(std::move(model));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // `clicked` comes only from the user (mouse or keyboard), never from setChecked above.
    connect(this, &QAbstractButton::clicked, this, &QtSwitch::applyUserToggle);
}

void QtSwitch::setModel(std::shared_ptr<platform::ui::Switch> model) {
    model_ = std::move(model);
    setChecked(model_->state == platform::ui::ControlState::On);
    setEnabled(model_->enabled);
}

QSize QtSwitch::sizeHint() const {
    return {40, 20};
}

void QtSwitch::applyUserToggle(bool checked) {
    model_->state = checked ? platform::ui::ControlState::On : platform::ui::ControlState::Off;
    model_->perform();
}

void QtSwitch::keyPressEvent(QKeyEvent* event) {
    if (isActivationKey(event->key())) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    // Arrows and the rest belong to the menu around the switch (moving between rows, closing).
    event->ignore();
}

void QtSwitch::keyReleaseEvent(QKeyEvent* event) {
    if (isActivationKey(event->key())) {
        event->accept();
        return;
    }
    event->ignore();
}

void QtSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();

    // Track: a pill as tall as the widget allows at a 2:1 ratio, centred.
    const qreal trackHeight = std::min<qreal>(height() - 2, (width() - 2) / 2.0);
    const qreal trackWidth = trackHeight * 2;
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    const qreal radius = trackHeight / 2.0;

    QColor trackColor = isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    if (!isEnabled()) {
        trackColor.setAlphaF(0.4);
    }
    painter.setPen(QPen(pal.color(QPalette::Dark), 1));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 2;
    const qreal knobDiameter = trackHeight - 2 * inset;
    const qreal knobX = isChecked() ? track.right() - inset - knobDiameter : track.left() + inset;
    QColor knobColor = pal.color(QPalette::Base);
    if (!isEnabled()) {
        knobColor = pal.color(QPalette::Window);
    }
    painter.setPen(QPen(pal.color(QPalette::Shadow), 0.5));
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(knobX, track.top() + inset, knobDiameter, knobDiameter));

    if (hasFocus()) {
        // The text colour stands out against both track colours.
        painter.setPen(QPen(pal.color(QPalette::Text), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

}  // namespace wl::desktop::qt
