/*
 * Reads and writes settings in one in-memory map, where a value of another type than the one asked
 * for reads as if it were missing.
 */
#include "platform/sim/SimDefaults.h"

namespace wl::sim::detail {

// The pointer leads into the map and lasts until that key is erased; null means there is no such
// key.
const DefaultsValue* SimDefaults::find(std::string_view key) const {
    auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

bool SimDefaults::boolForKey(std::string_view key) {
    const DefaultsValue* stored = find(key);
    // Nothing is converted: a stored integer 1 or string "true" reads as false.
    const bool* flag = stored ? std::get_if<bool>(&stored->value) : nullptr;
    return flag && *flag;
}

std::optional<std::vector<std::string>> SimDefaults::stringArrayForKey(std::string_view key) {
    const DefaultsValue* stored = find(key);
    const DefaultsArray* array = stored ? std::get_if<DefaultsArray>(&stored->value) : nullptr;
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    for (const DefaultsValue& element : *array) {
        const std::string* text = std::get_if<std::string>(&element.value);
        // One element of another type rejects the whole array: "a" followed by true gives no
        // value, while an empty array gives an empty list.
        if (!text) {
            return std::nullopt;
        }
        strings.push_back(*text);
    }
    return strings;
}

std::optional<std::string> SimDefaults::stringForKey(std::string_view key) {
    const DefaultsValue* stored = find(key);
    const std::string* text = stored ? std::get_if<std::string>(&stored->value) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void SimDefaults::setBool(std::string_view key, bool value) {
    values.insert_or_assign(std::string(key), DefaultsValue{value});
    // Counts calls, not changes, so storing the same value twice adds 2.
    ++writes;
}

void SimDefaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    DefaultsArray array;
    for (const std::string& text : value) {
        array.push_back(DefaultsValue{text});
    }
    values.insert_or_assign(std::string(key), DefaultsValue{std::move(array)});
    ++writes;
}

}  // namespace wl::sim::detail
