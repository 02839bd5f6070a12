#include "core/Exclusions.h"

#include "core/NameCleaning.h"

namespace wl::core {

std::string exclusionEntry(std::string_view name) {
    return toNFC(cleanedAppName(name));
}

bool isExcluded(const std::set<std::string>& blacklistedApps, std::string_view name) {
    // Asked for every application at every rebuild; with nothing excluded there is nothing to
    // normalise.
    return !blacklistedApps.empty() && blacklistedApps.contains(exclusionEntry(name));
}

}  // namespace wl::core
