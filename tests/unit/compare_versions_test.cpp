#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/Menu.h"

namespace {

struct VersionCase {
    const char* latest;
    const char* current;
    bool newer;
};
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << '"' << c.latest << "\" vs \"" << c.current << '"';
}

class CompareVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersions, DecidesWhetherLatestIsNewer) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(wl::core::Menu::compareVersions(c.latest, c.current), c.newer)
        << "latest \"" << c.latest << "\" vs current \"" << c.current << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompareVersions,
    testing::Values(
        // Numeric, not textual, order.
        VersionCase{"1.10", "1.9", true}, VersionCase{"1.9", "1.10", false},
        // Missing components count as 0; equal is never newer.
        VersionCase{"1.2", "1.2.0", false}, VersionCase{"1.2.0", "1.2", false},
        VersionCase{"1.2.0.1", "1.2", true}, VersionCase{"1.2.3", "1.2.3", false},
        VersionCase{"2", "1.99.99", true},
        // A piece that is not a number is dropped, and the rest moves up a place.
        VersionCase{"release2.0", "1.0", false}, VersionCase{"1.beta.3", "1.2", true},
        VersionCase{"1. 2", "1.1", false},
        // Empty pieces are dropped.
        VersionCase{".1..2.", "1.1", true}, VersionCase{".1..2.", "1.2", false},
        // Signs: "+1" is 1, "-1" is below 0; a sign alone is not a number.
        VersionCase{"+1", "1", false}, VersionCase{"1.+1", "1.0", true},
        VersionCase{"0", "-1", true}, VersionCase{"-1", "0", false}, VersionCase{"+.-", "0", false},
        VersionCase{"+-1", "0", false},
        // Limits of signed 64 bits; one past them is not a number.
        VersionCase{"9223372036854775807", "9223372036854775806", true},
        VersionCase{"9223372036854775808", "1", false},
        VersionCase{"-9223372036854775808", "-9223372036854775807", false},
        VersionCase{"-9223372036854775809", "-1", true},
        // Empty texts have no components.
        VersionCase{"", "", false}, VersionCase{"", "1.0", false},
        // A missing running version: any positive component is newer.
        VersionCase{"0.0.1", "", true}, VersionCase{"0.0", "", false}));

}  // namespace
