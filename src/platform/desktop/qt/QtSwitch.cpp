/*
 * Ties a checkable Qt button to a shared model switch, with state flowing both ways. setModel
 * copies the model's state and enabled flag onto the button, and a user's click goes back through
 * applyUserToggle to the model. Key presses go through click(), so keyboard and mouse take the
 * same path.
 */
#include "platform/desktop/qt/QtSwitch.h"

#include <QKeyEvent>
#include <QPainter>
#include <utility>

#include "platform/desktop/qt/SwitchKeys.h"
#include "platform/desktop/qt/ViewPainting.h"

namespace wl::desktop::qt {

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
    // The model must not be null, as its state is read at once.
    model_ = std::move(model);
    setChecked(model_->state == platform::ui::ControlState::On);
    setEnabled(model_->enabled);
}

QSize QtSwitch::sizeHint() const {
    return {40, 20};
}

void QtSwitch::applyUserToggle(bool checked) {
    // The state is written before perform(), so the action already sees the new value.
    model_->state = checked ? platform::ui::ControlState::On : platform::ui::ControlState::Off;
    model_->perform();
}

void QtSwitch::keyPressEvent(QKeyEvent* event) {
    if (turnsASwitch(event->key())) {
        // A held key toggles once; its repeats are accepted but change nothing.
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
    takeReleaseOfSwitchKey(event);
}

void QtSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSwitch(painter, QRectF(rect()), palette(), isChecked(), isEnabled(),
                hasFocus() ? SwitchFocus::Shown : SwitchFocus::Hidden);
}

}  // namespace wl::desktop::qt
