#include "core/Menu.h"

namespace wl::core {

std::vector<InstalledApplication> Menu::fetchInstalledApplications() { return {}; }
std::optional<std::string> Menu::fetchAppNameByTag(std::int64_t) { return std::nullopt; }
std::int64_t Menu::tagForName(std::string_view) { return 0; }

}  // namespace wl::core
