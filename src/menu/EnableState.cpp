#include "core/Menu.h"

namespace wl::core {

void Menu::setStatus(bool status, ReloadMenu) { isEnabled = status; }
void Menu::updateStatusItemIcon() {}
void Menu::updateIcon(const std::string&) {}
void Menu::toggleSwitch(const platform::ui::Switch&) {}
void Menu::toggleApp(const platform::ui::Switch&) {}
void Menu::quitApp() {}

}  // namespace wl::core
