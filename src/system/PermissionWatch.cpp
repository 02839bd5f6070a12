#include "core/Menu.h"

namespace wl::core {

void Menu::watchPermissions() {}
void Menu::goToAccessibilitySettings() {}

}  // namespace wl::core
