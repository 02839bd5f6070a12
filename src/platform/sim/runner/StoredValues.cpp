/*
 * Converts stored defaults values to and from JSON, prints them with their type, and compares
 * them. valueFromJson and jsonFromValue recurse into arrays, so nested lists keep their shape.
 * describeValue and sameValue combine the JSON form with the index of the variant inside
 * DefaultsValue, which is what tells an int from a real.
 */
#include "platform/sim/runner/StoredValues.h"

namespace wl::sim::scenario {

std::optional<DefaultsValue> valueFromJson(const nlohmann::json& json, std::string& error) {
    switch (json.type()) {
        case nlohmann::json::value_t::boolean:
            return DefaultsValue{json.get<bool>()};
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return DefaultsValue{json.get<std::int64_t>()};
        case nlohmann::json::value_t::number_float:
            return DefaultsValue{json.get<double>()};
        case nlohmann::json::value_t::string:
            return DefaultsValue{json.get<std::string>()};
        case nlohmann::json::value_t::array: {
            DefaultsArray elements;
            for (const auto& element : json) {
                auto value = valueFromJson(element, error);
                // One element that fails ends the whole array, and the error set by the nested
                // call stands: [1, null] gives no value and a message naming null.
                if (!value) {
                    return std::nullopt;
                }
                elements.push_back(std::move(*value));
            }
            return DefaultsValue{std::move(elements)};
        }
        default:
            error = "the store holds booleans, numbers, texts and arrays of them, not " +
                    std::string(json.type_name());
            return std::nullopt;
    }
}

nlohmann::json jsonFromValue(const DefaultsValue& value) {
    return std::visit(
        [](const auto& held) -> nlohmann::json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, DefaultsArray>) {
                // A default json is null, and an empty list would stay null without this explicit
                // array.
                nlohmann::json array = nlohmann::json::array();
                for (const auto& element : held) {
                    array.push_back(jsonFromValue(element));
                }
                return array;
            } else {
                return held;
            }
        },
        value.value);
}

std::string describeValue(const DefaultsValue& value) {
    // Looked up by variant index, so the order must follow the alternatives of DefaultsValue.
    static const char* const kTypeNames[] = {"bool", "int", "real", "string", "array"};
    // The replace handler puts a substitute character in place of invalid UTF-8, where the default
    // one would throw.
    return std::string(kTypeNames[value.value.index()]) + " " +
           jsonFromValue(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool sameValue(const DefaultsValue& a, const DefaultsValue& b) {
    // JSON holds 1 and 1.0 to be equal; checking the type first keeps int 1 and real 1.0 apart.
    if (a.value.index() != b.value.index()) {
        return false;
    }
    if (const auto* left = std::get_if<DefaultsArray>(&a.value)) {
        const auto& right = std::get<DefaultsArray>(b.value);
        // Passing both ends makes lists of different length unequal, and recursing applies the
        // type rule to elements too.
        return std::equal(left->begin(), left->end(), right.begin(), right.end(), sameValue);
    }
    return jsonFromValue(a) == jsonFromValue(b);
}

}  // namespace wl::sim::scenario
