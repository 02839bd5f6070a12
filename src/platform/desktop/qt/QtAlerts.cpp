/*
 * Shows an alert in a message box, blocks until it closes and turns the outcome into a number.
 * Buttons are added in the alert's order and remembered in that order, so the position of the
 * clicked one gives the answer. An event filter on the box handles Escape and window closing
 * itself, which leads to the answer for no button.
 */
#include "platform/desktop/qt/QtAlerts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <vector>

#include "platform/desktop/qt/DisplayedTexts.h"

namespace wl::desktop::qt {

namespace {

// What runModal answers when the alert was dismissed without any of its buttons.
constexpr int kNoButton = 0;

QMessageBox::Icon iconFor(platform::AlertStyle style) {
    switch (style) {
        case platform::AlertStyle::Informational:
            return QMessageBox::Information;
        case platform::AlertStyle::Critical:
            return QMessageBox::Critical;
        case platform::AlertStyle::Warning:
            break;
    }
    // Warning shares this return with any value outside the listed styles.
    return QMessageBox::Warning;
}

// QMessageBox lets Escape and the window's close button press its only button; here they dismiss
// the box with no answer instead.
class DismissWithoutButton : public QObject {
public:
    // The box is the parent and deletes the filter, so the reference cannot outlive it.
    explicit DismissWithoutButton(QMessageBox& box) : QObject(&box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &box_) {
            return false;
        }
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::Close) {
            box_.done(kNoButton);
            event->accept();
            // Stops the event here; otherwise QMessageBox would go on to its own handling and
            // could press a button.
            return true;
        }
        return false;
    }

private:
    QMessageBox& box_;
};

// Every text label of the box, the informative one included, shows plain text without links.
void forcePlainText(QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setOpenExternalLinks(false);
        label->setTextFormat(Qt::PlainText);
    }
}

}  // namespace

int QtAlerts::runModal(const platform::Alert& alert) {
    QMessageBox box;
    box.setIcon(iconFor(alert.style));
    box.setWindowTitle(QStringLiteral("Wickerlane"));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayedAlertText(alert.messageText));
    box.setInformativeText(displayedAlertText(alert.informativeText));
    // Must follow setInformativeText(), which creates the label for that text; called earlier, it
    // would miss that label.
    forcePlainText(box);

    std::vector<QAbstractButton*> buttons;
    for (const std::string& title : alert.buttons) {
        buttons.push_back(box.addButton(displayedAlertText(title), buttons.empty()
                                                                       ? QMessageBox::AcceptRole
                                                                       : QMessageBox::RejectRole));
    }
    if (!buttons.empty()) {
        // The cast holds because addButton() with a text and a role creates a QPushButton.
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    }
    box.installEventFilter(new DismissWithoutButton(box));

    box.exec();
    // Null after a dismissal, so it matches no entry and the loop falls through to kNoButton. A
    // click on the second button matches at i = 1 and returns kAlertFirstButtonReturn + 1.
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) {
            return platform::kAlertFirstButtonReturn + static_cast<int>(i);
        }
    }
    return kNoButton;
}

}  // namespace wl::desktop::qt
