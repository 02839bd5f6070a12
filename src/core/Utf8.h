#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wl::core {

// One decoded scalar and where its bytes lie. A byte that does not start valid UTF-8 is a scalar
// of its own with codepoint -1, so that nothing built on this loses or rewrites what it cannot
// read.
struct Utf8Scalar {
    std::int32_t codepoint;
    std::size_t offset;
    std::size_t length;
};

std::vector<Utf8Scalar> decodeUtf8(std::string_view text);

}  // namespace wl::core
