#include "core/Exclusions.h"

#include "core/NameCleaning.h"

namespace wl::core {

std::string exclusionEntry(std::string_view name) {
    return toNFC(cleanedAppName(name));
}

bool isExcluded(const std::set<std::string>& blacklistedApps, std::string_view name) {
    return blacklistedApps.contains(exclusionEntry(name));
}

}  // namespace wl::core
