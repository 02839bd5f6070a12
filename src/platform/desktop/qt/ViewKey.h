#pragma once

#include <string>

#include "platform/UiModel.h"

namespace wl::desktop::qt {

// Everything a view and its subviews show, as text: two views with the same key are drawn alike,
// so a widget built for one can show the other. Images count by the picture behind them, so a new
// image object for the same icon keeps the key.
std::string viewKey(const platform::ui::View& view);

}  // namespace wl::desktop::qt
