#pragma once

#include <QAbstractButton>
#include <memory>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// An on/off switch drawn as a track with a sliding knob, standing for one model switch. Checkable
// and focusable: Space, Enter and Return toggle it; a click toggles it without closing the menu it
// sits in. After the user toggles it, the model switch takes the new state and its action runs.
class QtSwitch : public QAbstractButton {
    Q_OBJECT
public:
    QtSwitch(std::shared_ptr<platform::ui::Switch> model, QWidget* parent);

    QSize sizeHint() const override;
    const platform::ui::Switch& model() const { return *model_; }
    // Stands for another model switch from now on, showing its state and enabled flag.
    void setModel(std::shared_ptr<platform::ui::Switch> model);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void applyUserToggle(bool checked);

    std::shared_ptr<platform::ui::Switch> model_;
};

}  // namespace wl::desktop::qt
