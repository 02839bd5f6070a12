#include "core/Menu.h"

namespace wl::core {

void Menu::showModal(const std::string&, const std::string&, bool) {}
void Menu::openDownload() {}
std::string Menu::downloadPageURL() { return {}; }

}  // namespace wl::core
