#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Menu.h"
#include "platform/sim/SimDesktop.h"

// Small helpers shared by the status-menu, enable-state, permission and update tests.
namespace wl::test {

// The current menu as text, switch tags shown as the catalogue names they resolve to now.
inline std::string dumpCurrentMenu(const sim::SimDesktop& desktop, core::Menu& menu) {
    const auto current = desktop.currentMenu();
    if (!current) {
        return "(no menu)";
    }
    return sim::SimDesktop::dumpMenu(*current, [&menu](std::int64_t tag) {
        return menu.fetchAppNameByTag(tag).value_or("(unknown)");
    });
}

inline sim::DefaultsValue storedStringArray(const std::vector<std::string>& names) {
    sim::DefaultsArray array;
    for (const std::string& name : names) {
        array.push_back({name});
    }
    return {array};
}

// The stored boolean, or none when the key is absent or holds something else.
inline std::optional<bool> storedBool(const sim::SimDesktop& desktop, const std::string& key) {
    const auto value = desktop.storedDefault(key);
    if (!value || !std::holds_alternative<bool>(value->value)) {
        return std::nullopt;
    }
    return std::get<bool>(value->value);
}

// The stored string array in sorted order (a set's order carries no meaning), or none.
inline std::optional<std::vector<std::string>> storedNames(const sim::SimDesktop& desktop,
                                                           const std::string& key) {
    const auto value = desktop.storedDefault(key);
    if (!value || !std::holds_alternative<sim::DefaultsArray>(value->value)) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const sim::DefaultsValue& element : std::get<sim::DefaultsArray>(value->value)) {
        if (!std::holds_alternative<std::string>(element.value)) {
            return std::nullopt;
        }
        names.push_back(std::get<std::string>(element.value));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces every occurrence of `token` in `text`.
inline std::string replaceAll(std::string text, const std::string& token,
                              const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
    return text;
}

}  // namespace wl::test
