#include "core/Menu.h"

namespace wl::core {

void Menu::initRemoteConfig() {}
void Menu::decideOnRemoteConfig() {}
bool Menu::compareVersions(std::string_view, std::string_view) { return false; }

}  // namespace wl::core
