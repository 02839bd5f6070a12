/*
 * Checks the text forms that diagnostics use for coordinates, points and names. A coordinate must
 * match its expected text and, when finite, parse back to the same double; a name must keep its
 * readable characters while control characters and malformed UTF-8 turn into \x escapes. Cases are
 * table rows fed to one test body per formatter, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "core/Diagnostics.h"

namespace {

using wl::core::formatCoordinate;
using wl::core::formatPoint;
using wl::core::printableName;

struct CoordinateCase {
    double value;
    const char* text;
};
// Named by the text it must give, which is unique and reads better than the double.
void PrintTo(const CoordinateCase& c, std::ostream* os) {
    *os << c.text;
}

class Coordinate : public testing::TestWithParam<CoordinateCase> {};

TEST_P(Coordinate, IsTheShortestRoundTripWithAFraction) {
    const std::string text = formatCoordinate(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    // NaN never equals itself, so the comparison after parsing would fail for it; non-finite
    // values are checked by text alone.
    if (std::isfinite(GetParam().value)) {
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // Exact equality is intended, since a round trip may lose no bits. It cannot tell -0.0
        // from 0.0, so only the text check covers that sign.
        EXPECT_EQ(back, GetParam().value) << text;
    }
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal itself already rounds
// to ...992. Whole numbers gain ".0" while written out, as 1e6 does, but not in exponent form, as
// with 1e+16.
INSTANTIATE_TEST_SUITE_P(
    Table, Coordinate,
    testing::Values(CoordinateCase{12.0, "12.0"}, CoordinateCase{875.5, "875.5"},
                    CoordinateCase{0.0, "0.0"}, CoordinateCase{-0.0, "-0.0"},
                    CoordinateCase{-3.0, "-3.0"}, CoordinateCase{-12.25, "-12.25"},
                    CoordinateCase{0.1 + 0.2, "0.30000000000000004"},
                    CoordinateCase{0.0001, "0.0001"}, CoordinateCase{1e6, "1000000.0"},
                    CoordinateCase{9007199254740993.0, "9007199254740992.0"},
                    CoordinateCase{1e16, "1e+16"}, CoordinateCase{1e300, "1e+300"},
                    CoordinateCase{-1.5e-7, "-1.5e-07"}, CoordinateCase{5e-324, "5e-324"},
                    CoordinateCase{std::numeric_limits<double>::quiet_NaN(), "nan"},
                    CoordinateCase{-std::numeric_limits<double>::infinity(), "-inf"}));

TEST(Point, IsWrittenInParenthesesWithACommaAndABlank) {
    EXPECT_EQ(formatPoint({100, 875.5}), "(100.0, 875.5)");
    EXPECT_EQ(formatPoint({-4, 0.1 + 0.2}), "(-4.0, 0.30000000000000004)");
}

struct NameCase {
    const char* what;
    // A std::string and not a C string, because the NUL row needs its explicit length of 3 to keep
    // the bytes after the zero.
    std::string raw;
    std::string printed;
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class Printable : public testing::TestWithParam<NameCase> {};

TEST_P(Printable, EscapesWhatCouldDriveTheTerminal) {
    EXPECT_EQ(printableName(GetParam().raw), GetParam().printed) << GetParam().what;
}

// Escaping works byte by byte with two lowercase hex digits: U+009B is valid UTF-8 but a control
// character, so its bytes C2 9B become \xc2\x9b. The backslash itself is not doubled, so the
// printed form cannot be turned back into the raw name without ambiguity.
INSTANTIATE_TEST_SUITE_P(
    Table, Printable,
    testing::Values(NameCase{"plain", "Text Edit", "Text Edit"},
                    NameCase{"non-ASCII letters and emoji", "Caf\u00E9 \U0001F600 \u65E5\u672C",
                             "Caf\u00E9 \U0001F600 \u65E5\u672C"},
                    NameCase{"quotes and backslash stay", "It's a \\ name", "It's a \\ name"},
                    NameCase{"ESC sequence", "Evil\x1b[2J", "Evil\\x1b[2J"},
                    NameCase{"newline and tab", "a\nb\tc", "a\\x0ab\\x09c"},
                    NameCase{"NUL", std::string("a\0b", 3), "a\\x00b"},
                    NameCase{"DEL", "a\x7f", "a\\x7f"},
                    NameCase{"C1 CSI", "a\u009B2J", "a\\xc2\\x9b2J"},
                    NameCase{"lone continuation byte", "a\x80z", "a\\x80z"},
                    NameCase{"truncated sequence at the end", "a\xE2\x80", "a\\xe2\\x80"},
                    NameCase{"overlong encoding of ESC", "\xC0\x9B", "\\xc0\\x9b"},
                    NameCase{"encoded surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"}));

}  // namespace
