#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "platform/UiModel.h"

class QMenu;

namespace wl::desktop::qt {

// Does, a small step per turn of the event loop, what the first opening of a menu would
// otherwise do while the user waits for it: renders its model and lays it out, creates its
// window (without showing it), looks up and decodes the icons of the rows a list shows before it
// is scrolled, and draws it once into its window's buffer without showing it (fonts, glyphs and
// the style's painting code load then, and the buffer the X server shares is allocated). It is
// started only when the user is on the way to the menu (the pointer on the tray icon, the menu
// above a submenu shown), so a Wickerlane that nobody opens keeps nothing of it. Only what an
// opening shows is prepared: the icons of rows the user must scroll to are found when drawn. An
// opening that comes first does the rest itself, and the preparation stops. Every step reads the
// menu as it is then, so what is drawn always comes from the latest model.
class MenuPreparation : public QObject {
    Q_OBJECT

public:
    using ModelSource = std::function<std::shared_ptr<platform::ui::MenuModel>()>;
    // `model` gives the model `menu` shows when it opens.
    MenuPreparation(QMenu& menu, ModelSource model);

    // Starts preparing the menu for the model it shows now, unless it is open, that model is
    // prepared already or it has no items.
    void start();
    // True once the last step ran for the model the menu shows now.
    bool isDone() const;

private:
    void runNextStep();
    void renderAndLayOut();
    void prepareIconsOfFirstScreen();
    void drawIntoWindowBuffer();

    QPointer<QMenu> menu_;
    ModelSource model_;
    QTimer turn_;
    std::deque<std::function<void()>> steps_;
    std::weak_ptr<platform::ui::MenuModel> prepared_;  // whose last step ran
    std::weak_ptr<platform::ui::MenuModel> preparing_;
};

}  // namespace wl::desktop::qt
