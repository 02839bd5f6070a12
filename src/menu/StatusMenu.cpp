#include "core/Menu.h"

namespace wl::core {

void Menu::setupMenu() {}
std::shared_ptr<platform::ui::MenuItem> Menu::buildApplicationRow(const InstalledApplication&,
                                                                  double) {
    return nullptr;
}

}  // namespace wl::core
