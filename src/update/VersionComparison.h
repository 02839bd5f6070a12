#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wl::update {

// The numeric components of a version text: the pieces between dots that read as signed 64-bit
// decimals (an optional sign, then digits). Empty pieces and pieces that are not such numbers are
// skipped, so the pieces after them move up one place ("1.beta.2" gives 1, 2).
std::vector<std::int64_t> versionComponents(std::string_view version);

// True when `latest` is a newer version than `current`: the first differing component decides,
// a missing component counts as 0, and equal versions are never newer.
bool compareVersions(std::string_view latest, std::string_view current);

}  // namespace wl::update
