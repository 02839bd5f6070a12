#pragma once

#include <QString>
#include <string>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// The core builds the menu and the notices with the product's English texts; they are translated
// here, where they are drawn, into the language the program's translations were loaded for. Only
// the product's own texts are looked up: an application's name and a message that came from the
// update service are shown as they are, unless they happen to equal one of the product's texts.

// A menu item's title ("Quit", "Version 1.2.0", ...).
QString displayedMenuTitle(const std::string& title);

// A label's text inside a menu row. The label beside an application's exclusion switch is that
// application's name and is never translated.
QString displayedLabelText(const platform::ui::Label& label, const platform::ui::View* row);

// A notice's message, informative text or button title.
QString displayedAlertText(const std::string& text);

}  // namespace wl::desktop::qt
