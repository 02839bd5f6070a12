/*
 * Turns a view tree into one string by walking it depth first. Each view writes a letter for its
 * kind, then the fields that count for that kind, then its frame and its subviews inside
 * parentheses. The helpers append to the same string, so the order of the calls is the format.
 */
#include "platform/desktop/qt/ViewKey.h"

#include "platform/desktop/qt/QtImage.h"

namespace wl::desktop::qt {

namespace ui = platform::ui;

namespace {

// Six decimals, as std::to_string writes them: 12.5 becomes "12.500000,", and frames that differ
// by less than that can share a key.
void appendNumber(std::string& key, double value) {
    key += std::to_string(value);
    key += ',';
}

void appendText(std::string& key, const std::string& text) {
    // Length first, so that no text can pass for the fields after it.
    key += std::to_string(text.size());
    key += ':';
    key += text;
}

void appendFlags(std::string& key, std::initializer_list<bool> flags) {
    for (const bool flag : flags) {
        key += flag ? '1' : '0';
    }
}

void appendView(std::string& key, const ui::View& view) {
    const platform::Rect frame = view.frame();
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        key += 'L';
        appendText(key, label->text);
        // A label writes these five flags in a fixed order, so they need no separators. Of the
        // background, only clear or not counts.
        appendFlags(key, {label->editable, label->bordered, label->selectable, label->enabled,
                          label->backgroundColor == ui::NamedColor::Clear});
    } else if (const auto* control = dynamic_cast<const ui::Switch*>(&view)) {
        key += 'S';
        appendFlags(key, {control->state == ui::ControlState::On, control->enabled});
        key += std::to_string(control->tag);
    } else if (const auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
        key += 'I';
        key += std::to_string(iconOf(image->image).cacheKey());
        key += std::to_string(static_cast<int>(image->scaling));
    } else {
        key += 'V';
    }
    key += '(';
    appendNumber(key, frame.origin.x);
    appendNumber(key, frame.origin.y);
    appendNumber(key, frame.size.width);
    appendNumber(key, frame.size.height);
    for (const auto& subview : view.subviews()) {
        // An empty slot leaves no trace in the key.
        if (subview) {
            appendView(key, *subview);
        }
    }
    key += ')';
}

}  // namespace

std::string viewKey(const ui::View& view) {
    std::string key;
    key.reserve(96);
    appendView(key, view);
    return key;
}

}  // namespace wl::desktop::qt
