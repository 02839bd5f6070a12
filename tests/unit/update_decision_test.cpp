/*
 * Checks the update decision on its own, from raw config text to verdict and notice text. An entry
 * for the running version that blocks it gives Required; otherwise a newer latest version gives
 * Available, and anything else gives no update. The config text is parsed without exceptions, so
 * malformed documents reach the decision as discarded values and are tested like the rest.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "update/UpdateDecision.h"

namespace {

using wl::update::decideUpdate;
using wl::update::UpdateDecision;
using wl::update::UpdateVerdict;

// Expected for every Available verdict, and for Required when the entry has no message in text
// form.
constexpr const char* kDefaultText = "Please update the app to continue using it.";

struct DecisionCase {
    const char* name;
    const char* config;  // the raw "config" text as the service sends it
    const char* latest;
    const char* running;
    UpdateDecision expected;
};
void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateDecisionTable : public testing::TestWithParam<DecisionCase> {};

TEST_P(UpdateDecisionTable, Decides) {
    const DecisionCase& c = GetParam();
    // Parsed the way the client parses it: invalid JSON becomes a discarded value.
    const nlohmann::json config = nlohmann::json::parse(c.config, nullptr, false);
    const UpdateDecision decision = decideUpdate(config, c.latest, c.running);
    // Verdict and text are compared separately, so a failure shows which of the two differs.
    EXPECT_EQ(decision.verdict, c.expected.verdict);
    EXPECT_EQ(decision.informativeText, c.expected.informativeText);
}

// Relies on a default-constructed decision standing for no update.
const UpdateDecision kNone{};
const UpdateDecision kRequiredDefault{UpdateVerdict::Required, kDefaultText};
const UpdateDecision kAvailable{UpdateVerdict::Available, kDefaultText};

// Only real booleans count: the text "false" and the number 1 block nothing. The key "1.0" does
// not match the running "1.0.0", although the two are equal as versions. A config that is unusable
// does not stop the version check: with the cut-off document, 1.1 against 1.0.0 still gives
// Available. "soon" has no numeric component and so is never newer.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateDecisionTable,
    testing::Values(
        DecisionCase{"StatusFalse", R"({"1.0.0": {"status": false, "forceUpdate": false}})", "",
                     "1.0.0", kRequiredDefault},
        DecisionCase{"ForceUpdateTrue", R"({"1.0.0": {"status": true, "forceUpdate": true}})", "",
                     "1.0.0", kRequiredDefault},
        DecisionCase{"StatusTrueOnly", R"({"1.0.0": {"status": true}})", "1.0.0", "1.0.0", kNone},
        DecisionCase{"StatusAsText", R"({"1.0.0": {"status": "false"}})", "", "1.0.0", kNone},
        DecisionCase{"ForceUpdateAsNumber", R"({"1.0.0": {"forceUpdate": 1}})", "", "1.0.0", kNone},
        DecisionCase{"MessageShown",
                     R"({"1.0.0": {"status": false, "message": "Blocked <b>x</b>"}})",
                     "",
                     "1.0.0",
                     {UpdateVerdict::Required, "Blocked <b>x</b>"}},
        DecisionCase{"MessageAsNumber", R"({"1.0.0": {"status": false, "message": 42}})", "",
                     "1.0.0", kRequiredDefault},
        // A block wins over a newer version: only one notice.
        DecisionCase{"RequiredWhileNewer", R"({"1.0.0": {"forceUpdate": true}})", "2.0.0", "1.0.0",
                     kRequiredDefault},
        DecisionCase{"NoEntryButNewer", R"({"0.9.0": {"status": false}})", "1.0.1", "1.0.0",
                     kAvailable},
        // Keys match the running version exactly, character for character.
        DecisionCase{"EntryKeyNotNormalised", R"({"1.0": {"status": false}})", "", "1.0.0", kNone},
        DecisionCase{"EntryNotAnObject", R"({"1.0.0": false})", "1.0.1", "1.0.0", kAvailable},
        DecisionCase{"ConfigNotAnObject", R"(["1.0.0"])", "1.0.0", "1.0.0", kNone},
        DecisionCase{"InvalidJson", R"({"1.0.0": {"status": false)", "1.1", "1.0.0", kAvailable},
        DecisionCase{"NothingFetched", "", "", "1.0.0", kNone},
        DecisionCase{"LatestNotNumeric", "{}", "soon", "1.0.0", kNone},
        DecisionCase{"NoRunningVersion", "{}", "0.1", "", kAvailable},
        DecisionCase{"RunningNewerThanLatest", "{}", "1.0.0", "1.2.0", kNone}),
    [](const testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

}  // namespace
