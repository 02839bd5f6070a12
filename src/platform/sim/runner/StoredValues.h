#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sim/SimDesktop.h"

// Stored defaults values as scenarios write them: "bool true", "int 3", "real 1.5",
// "string \"x\"", "array [\"a\", 1]".
namespace wl::sim::scenario {

// None, with `error` set, for what the store cannot hold (null, objects).
std::optional<DefaultsValue> valueFromJson(const nlohmann::json& json, std::string& error);
nlohmann::json jsonFromValue(const DefaultsValue& value);
std::string describeValue(const DefaultsValue& value);
bool sameValue(const DefaultsValue& a, const DefaultsValue& b);

}  // namespace wl::sim::scenario
