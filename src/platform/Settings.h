#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

namespace wl::platform {

// Every setting in the user's settings store, named once: the core reads and writes the switch and
// the exclusions, the backends read the three that only the user sets.
enum class Setting {
    IsEnabled,
    BlacklistedApps,
    CloseButtonSide,
    DownloadPageHost,
    RemoteConfigURL
};

enum class SettingType { Boolean, StringArray, String };

// ReadOnly settings are the user's alone: Wickerlane reads them and never writes them back.
enum class SettingAccess { ReadWrite, ReadOnly };

struct EmptyList {};
// What an absent value, or one of another type, reads as.
using SettingDefault = std::variant<bool, EmptyList, std::string_view>;

struct SettingDefinition {
    Setting setting;
    std::string_view key;
    SettingType type;
    SettingAccess access;
    SettingDefault defaultValue;
};

namespace detail {
using namespace std::string_view_literals;
// clang-format off
inline constexpr SettingDefinition kSettings[] = {
    // setting                    key                 type                      access                    default
    {Setting::IsEnabled,        "isEnabled",        SettingType::Boolean,     SettingAccess::ReadWrite, false},
    {Setting::BlacklistedApps,  "blacklistedApps",  SettingType::StringArray, SettingAccess::ReadWrite, EmptyList{}},
    {Setting::CloseButtonSide,  "closeButtonSide",  SettingType::String,      SettingAccess::ReadOnly,  "right"sv},
    {Setting::DownloadPageHost, "downloadPageHost", SettingType::String,      SettingAccess::ReadOnly,  "wickerlane.app"sv},
    {Setting::RemoteConfigURL,  "remoteConfigURL",  SettingType::String,      SettingAccess::ReadOnly,  "https://wickerlane.app/remote-config.json"sv},
};
// clang-format on

constexpr bool isInSettingOrder() {
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
        if (static_cast<std::size_t>(kSettings[i].setting) != i) {
            return false;
        }
    }
    return true;
}
static_assert(isInSettingOrder(), "one row per Setting, in the enum's order");
}  // namespace detail

constexpr const SettingDefinition& definitionOf(Setting setting) {
    return detail::kSettings[static_cast<std::size_t>(setting)];
}

// The key the setting is stored under.
constexpr std::string_view keyOf(Setting setting) {
    return definitionOf(setting).key;
}

// The default of a String setting.
constexpr std::string_view defaultTextOf(Setting setting) {
    return std::get<std::string_view>(definitionOf(setting).defaultValue);
}

}  // namespace wl::platform
