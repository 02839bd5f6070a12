/*
 * Checks two text operations on application names. Cleaning trims white space from both ends and
 * then removes five invisible code points wherever they stand; canonical composition makes
 * equivalent Unicode spellings equal. The cleaning rows fix the order of the two steps as well as
 * their results, so swapping them would fail.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/NameCleaning.h"

namespace {

using wl::core::cleanedAppName;
using wl::core::toNFC;

struct CleaningCase {
    const char* what;
    std::string raw;
    std::string cleaned;
};
// Prints the description because many raw names differ only in characters that cannot be seen.
void PrintTo(const CleaningCase& c, std::ostream* os) {
    *os << c.what;
}

class CleanedAppName : public testing::TestWithParam<CleaningCase> {};

TEST_P(CleanedAppName, FollowsTheCleaningRule) {
    EXPECT_EQ(cleanedAppName(GetParam().raw), GetParam().cleaned) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanedAppName,
    testing::Values(
        CleaningCase{"plain", "Safari", "Safari"}, CleaningCase{"empty", "", ""},
        CleaningCase{"leading space, trailing newline", " Notes\n", "Notes"},
        CleaningCase{"tab, VT, FF, CR at the ends", "\t\v\f\rMail\r\n", "Mail"},
        CleaningCase{"NEL U+0085", "\u0085Mail\u0085", "Mail"},
        CleaningCase{"Zs: no-break, ideographic, narrow no-break", "\u00A0\u3000Mail\u202F",
                     "Mail"},
        CleaningCase{"Zl and Zp", "\u2028Mail\u2029", "Mail"},
        CleaningCase{"inner white space stays", "Visual  Studio\tCode", "Visual  Studio\tCode"},
        CleaningCase{"only white space", " \t\n\u00A0", ""},
        CleaningCase{"LRM in front", "\u200ESafari", "Safari"},
        CleaningCase{"ZWSP joins two letters", "Saf\u200Bari", "Safari"},
        CleaningCase{"all five removed anywhere", "\u200BA\u200Cb\u200Dc\u200Ed\u200F", "Abcd"},
        CleaningCase{"only the five", "\u200B\u200C\u200D\u200E\u200F", ""},
        CleaningCase{"ZWSP then space: trimming came first", "\u200B Mail", " Mail"},
        CleaningCase{"ZWSP, space, ZWSP", "\u200B \u200B", " "},
        CleaningCase{"word joiner and BOM stay", "\u2060Mail\uFEFF", "\u2060Mail\uFEFF"},
        CleaningCase{"not a separator: U+180E (Cf since Unicode 6.3)", "\u180EMail", "\u180EMail"},
        CleaningCase{"invalid bytes survive untouched", " \xFFMail\xC3 ", "\xFFMail\xC3"}));

TEST(CanonicalForm, ComposesEquivalentSequencesAndKeepsCase) {
    const std::string precomposed = "Caf\u00E9";
    const std::string decomposed = "Cafe\u0301";
    // The letter e followed by the combining acute U+0301 becomes the single code point U+00E9.
    EXPECT_EQ(toNFC(decomposed), precomposed);
    EXPECT_EQ(toNFC(precomposed), precomposed);
    // Only the case of the first letter differs, so this would fail if normalising also folded
    // case.
    EXPECT_NE(toNFC("caf\u00E9"), precomposed);
    // Singleton decompositions are canonical too: the Kelvin sign is the letter K.
    EXPECT_EQ(toNFC("\u212A"), "K");
    // Invalid UTF-8 has no canonical form and is compared byte for byte.
    EXPECT_EQ(toNFC("Mail\xFF"), "Mail\xFF");
}

}  // namespace
