#include "core/NameCleaning.h"

namespace wl::core {

std::string cleanedAppName(std::string_view name) { return std::string(name); }
std::string toNFC(std::string_view text) { return std::string(text); }

}  // namespace wl::core
