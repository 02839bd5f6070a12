#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Images.h"

// Plain retained objects the core builds and a backend renders. Frames are (x, y, width, height)
// with the origin at the bottom-left of the containing view. Nothing here draws; backends read the
// model each time a menu is shown, so a subview added later appears the next time it is drawn.
namespace wl::platform::ui {

enum class ControlState : int { Off = 0, On = 1 };
enum class NamedColor { Clear, Label };
// Values as the platform numbers them.
enum class ImageScaling : int {
    ProportionallyDown = 0,
    AxesIndependently = 1,
    None = 2,
    ProportionallyUpOrDown = 3
};

class View {
public:
    explicit View(Rect frame) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view) { subviews_.push_back(std::move(view)); }

private:
    Rect frame_;
    std::vector<std::shared_ptr<View>> subviews_;
};

class Label : public View {
public:
    Label(Rect frame, std::string text) : View(frame), text(std::move(text)) {}
    std::string text;
    bool editable = true;
    bool bordered = true;
    bool selectable = true;
    bool enabled = true;
    NamedColor backgroundColor = NamedColor::Clear;
    NamedColor textColor = NamedColor::Label;
};

// A two-state switch. `action` is the target/action pair: the backend calls perform() after the
// user changed `state`.
class Switch : public View {
public:
    explicit Switch(Rect frame) : View(frame) {}
    ControlState state = ControlState::Off;
    std::int64_t tag = 0;
    bool enabled = true;
    bool needsDisplay = false;
    bool needsLayout = false;
    std::string actionName;  // the selector, for transcripts
    std::function<void(Switch& sender)> action;

    void perform() {
        if (action) {
            action(*this);
        }
    }
};

class ImageView : public View {
public:
    explicit ImageView(Rect frame) : View(frame) {}
    ImageRef image;
    ImageScaling scaling = ImageScaling::ProportionallyDown;
};

class MenuModel;

class MenuItem {
public:
    static std::shared_ptr<MenuItem> separator() {
        auto item = std::make_shared<MenuItem>();
        item->isSeparator = true;
        return item;
    }

    std::string title;
    std::string actionName;  // the selector, for transcripts; empty when there is no action
    std::function<void()> action;
    std::string keyEquivalent;
    bool enabled = true;
    bool isSeparator = false;
    std::shared_ptr<MenuModel> submenu;
    std::shared_ptr<View> view;

    void perform() {
        if (action) {
            action();
        }
    }
};

// One menu: its items in order. A status item owns the model it is handed; a submenu is a model
// too.
class MenuModel {
public:
    void addItem(std::shared_ptr<MenuItem> item) { items_.push_back(std::move(item)); }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<MenuItem>> items_;
};

}  // namespace wl::platform::ui
