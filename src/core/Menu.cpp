#include "core/Menu.h"

namespace wl::core {

Menu::Menu(platform::Platform& platform) : platform_(platform) {}
Menu::~Menu() = default;

bool Menu::getStatus() const { return isEnabled; }
bool Menu::isAppBlacklisted(std::string_view) const { return false; }

}  // namespace wl::core
