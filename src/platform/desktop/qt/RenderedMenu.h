#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// What a QMenu shows of its model between renders, kept so that the next render redraws only what
// changed: the model and the key of every item it was rendered from, the row widgets it made
// (reused by a later row that shows the same, whatever model it comes from) and its submenus
// (reused by a later submenu of the same title). A row widget or submenu that the next render
// does not reuse is deleted after it. Lives as a child of its menu and goes with it.
class RenderedMenu : public QObject {
    Q_OBJECT

public:
    // The state of `menu`, made on first use.
    static RenderedMenu& of(QMenu& menu);

    // True when `model` is the model last rendered and its items still show what they showed:
    // there is nothing to redraw.
    bool shows(const std::shared_ptr<platform::ui::MenuModel>& model,
               const std::vector<std::string>& itemKeys) const;
    void rendered(std::shared_ptr<platform::ui::MenuModel> model,
                  std::vector<std::string> itemKeys);

    // A row widget the menu no longer holds, hidden and kept for a row that shows `key`.
    void keepRow(const std::string& key, QWidget* row);
    // A kept row widget for `key`, or null.
    QWidget* takeRow(const std::string& key);
    void keepSubmenu(QMenu* submenu);
    QMenu* takeSubmenu(const QString& title);
    // Deletes the rows and submenus kept before this render that it did not take back.
    void dropUnused();

    // The model a submenu renders each time it is about to show.
    std::shared_ptr<platform::ui::MenuModel> model() const { return model_; }
    void setModel(std::shared_ptr<platform::ui::MenuModel> model) { model_ = std::move(model); }

private:
    explicit RenderedMenu(QMenu& menu);

    std::shared_ptr<platform::ui::MenuModel> model_;
    std::shared_ptr<platform::ui::MenuModel> renderedModel_;
    std::vector<std::string> renderedKeys_;
    std::unordered_multimap<std::string, QPointer<QWidget>> rows_;
    std::vector<QPointer<QMenu>> submenus_;
};

}  // namespace wl::desktop::qt
