#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wl::update {

inline constexpr std::string_view kUpdateRequiredTitle = "Update Required";
inline constexpr std::string_view kUpdateAvailableTitle = "Update Available";
inline constexpr std::string_view kDefaultUpdateText =
    "Please update the app to continue using it.";

enum class UpdateVerdict { None, Required, Available };

struct UpdateDecision {
    UpdateVerdict verdict = UpdateVerdict::None;
    // The notice's informative text; empty when there is nothing to announce.
    std::string informativeText;
    friend bool operator==(const UpdateDecision&, const UpdateDecision&) = default;
};

// What the remote configuration says about the running version. `config` is the version table as
// read (anything that is not an object means there is none); a version's entry blocks it when its
// "status" is the boolean false or its "forceUpdate" the boolean true, and values of other types
// count as absent. Without a block, a newer `latestVersion` makes an update available. No I/O.
UpdateDecision decideUpdate(const nlohmann::json& config, std::string_view latestVersion,
                            std::string_view runningVersion);

}  // namespace wl::update
