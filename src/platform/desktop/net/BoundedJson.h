#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wl::desktop::net {

struct BoundedJson {
    std::optional<nlohmann::json> value;  // none when the text was refused
    std::string error;                    // why it was refused; empty on success
};

// Parses `text` as one JSON document whose arrays and objects nest at most `maxDepth` levels (the
// outermost container is level 1). Deeper documents are refused before any value is built, so
// nothing downstream ever recurses through hostile input.
BoundedJson parseBoundedJson(std::string_view text, std::size_t maxDepth);

}  // namespace wl::desktop::net
