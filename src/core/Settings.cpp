#include "core/Menu.h"

namespace wl::core {

void Menu::loadSettings() {}
void Menu::saveSettings() {}

}  // namespace wl::core
