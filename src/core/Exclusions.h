#pragma once

#include <set>
#include <string>
#include <string_view>

namespace wl::core {

// The exclusion set holds names cleaned and in canonical composition, so that a name meets it in
// one form wherever it comes from: a running application, a catalogue entry, the settings file.

// The member that stands for `name`: its cleaned name, composed.
std::string exclusionEntry(std::string_view name);

// Whether the application named `name` is excluded: the set holds its entry.
bool isExcluded(const std::set<std::string>& blacklistedApps, std::string_view name);

}  // namespace wl::core
