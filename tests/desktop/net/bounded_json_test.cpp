/*
 * Exercises a JSON parser that takes a nesting limit and returns either a value or an error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/net/BoundedJson.h"

namespace wl::desktop::net {
namespace {

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BoundedJson, AcceptsNestingUpToTheLimitAndNoDeeper) {
    EXPECT_TRUE(parseBoundedJson(nested(4), 4).value);
    // Object, object, array, object: exactly 4 levels. The similar text below needs 4 as well but
    // is allowed 3.
    EXPECT_TRUE(parseBoundedJson(R"({"a":{"b":[1,{}]}})", 4).value);

    const BoundedJson tooDeep = parseBoundedJson(R"({"a":{"b":[1,{"c":2}]}})", 3);
    EXPECT_FALSE(tooDeep.value);
    EXPECT_EQ(tooDeep.error, "nests deeper than 3 levels");
    // A parser recursing once per level could exhaust the stack here.
    EXPECT_FALSE(parseBoundedJson(nested(200'000), 64).value);
}

TEST(BoundedJson, RefusesWhatIsNotOneJsonDocument) {
    // The last text is a quoted byte that is not valid UTF-8.
    for (const char* text : {"", "{", R"({"a":1} {"b":2})", "[1,]", "\"\xff\""}) {
        SCOPED_TRACE(text);
        const BoundedJson parsed = parseBoundedJson(text, 64);
        EXPECT_FALSE(parsed.value);
        EXPECT_NE(parsed.error.find("not valid JSON"), std::string::npos) << parsed.error;
    }
    EXPECT_EQ(parseBoundedJson(" 42 ", 64).value, nlohmann::json(42));
}

}  // namespace
}  // namespace wl::desktop::net
