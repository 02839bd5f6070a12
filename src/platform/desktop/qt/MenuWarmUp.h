#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "platform/UiModel.h"

class QMenu;

namespace wl::desktop::qt {

// Does ahead, while nobody waits, what the first opening of a menu would otherwise do while the
// user waits for it: renders the model into the menu and its submenus and lays them out, looks up
// and decodes the icons of the rows a list shows before it is scrolled, and draws each menu once
// off screen (fonts, glyphs, style and code are loaded then). Only what an opening shows is
// prepared: the icons of rows the user must scroll to are found when drawn.
// Each step is a turn of the event loop of its own, so a click waits for one step at most. An
// opening meanwhile does the rest itself; the preparation starts again when the menu closes.
class MenuWarmUp : public QObject {
public:
    using ModelSource = std::function<std::shared_ptr<platform::ui::MenuModel>()>;
    // `model` gives the model `menu` shows when it opens.
    MenuWarmUp(QMenu& menu, ModelSource model);

    // A new model was handed over: prepares it once no other followed for a moment.
    void modelChanged();
    // True when what the latest model shows at an opening is prepared.
    bool isDone() const { return done_; }

private:
    void startAfter(int milliseconds);
    void runNextStep();
    void prepareMenus();
    void prepareListRows(QMenu& submenu);

    QMenu& menu_;
    ModelSource model_;
    QTimer timer_;
    std::deque<std::function<void()>> steps_;
    bool done_ = false;
};

}  // namespace wl::desktop::qt
