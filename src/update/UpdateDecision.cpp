/*
 * Decides from the version table and the latest version whether the running version is blocked,
 * outdated or neither. The table is asked first and the version comparison only afterwards, so a
 * block outranks an available update.
 */
#include "update/UpdateDecision.h"

#include "update/VersionComparison.h"

namespace wl::update {

namespace {

// The version table's entry for `version`, or null when there is no object under that key.
const nlohmann::json* entryFor(const nlohmann::json& config, std::string_view version) {
    if (!config.is_object()) {
        return nullptr;
    }
    // The key must match the text exactly: an entry for "1.2" does not apply to "1.2.0", though
    // the version comparison treats the two as equal.
    const auto entry = config.find(std::string(version));
    if (entry == config.end() || !entry->is_object()) {
        return nullptr;
    }
    return &*entry;
}

// The type is tested before get, which would throw on a value such as the string "false".
bool isBoolean(const nlohmann::json& entry, const char* key, bool expected) {
    const auto value = entry.find(key);
    return value != entry.end() && value->is_boolean() && value->get<bool>() == expected;
}

std::string requiredText(const nlohmann::json& entry) {
    const auto message = entry.find("message");
    if (message != entry.end() && message->is_string()) {
        return message->get<std::string>();
    }
    return std::string(kDefaultUpdateText);
}

}  // namespace

UpdateDecision decideUpdate(const nlohmann::json& config, std::string_view latestVersion,
                            std::string_view runningVersion) {
    if (const nlohmann::json* entry = entryFor(config, runningVersion)) {
        // Either flag is enough; an entry with neither falls through to the comparison.
        if (isBoolean(*entry, "status", false) || isBoolean(*entry, "forceUpdate", true)) {
            return {UpdateVerdict::Required, requiredText(*entry)};
        }
    }
    if (compareVersions(latestVersion, runningVersion)) {
        return {UpdateVerdict::Available, std::string(kDefaultUpdateText)};
    }
    return {};
}

}  // namespace wl::update
