/*
 * Checks how the on/off switch and the excluded names travel between the stored defaults and the
 * menu controller. Values are put in the simulated store before launch, loaded into the
 * controller's fields, and written back by the first menu build, so a launch alone already
 * normalizes what was stored. The helpers read the store directly, apart from the controller, so
 * that both sides can be compared. The last case covers how a name is matched against the
 * exclusions.
 */
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FieldTestPeer.h"
#include "Fixture.h"
#include "core/Diagnostics.h"
#include "platform/sim/runner/StoredValues.h"

// Found by argument-dependent lookup, so it must live in the value's own namespace; internal
// linkage keeps it from meeting another test file's printer.
namespace wl::sim {
static void PrintTo(const DefaultsValue& value, std::ostream* os) {
    *os << core::printableName(scenario::describeValue(value));
}
}  // namespace wl::sim

namespace wl::test {
namespace {

using sim::DefaultsArray;
using sim::DefaultsValue;

// Wraps each name as its own stored value, since a stored array may mix types.
DefaultsValue stringArray(const std::vector<std::string>& names) {
    DefaultsArray array;
    for (const auto& name : names) {
        array.push_back({name});
    }
    return {array};
}

// Returns a multiset so that a name stored twice would show up; a set would hide it. A missing key
// is recorded as a failure and gives an empty result, while a value of another type makes std::get
// throw.
std::multiset<std::string> storedNames(const sim::SimDesktop& desktop) {
    const auto stored = desktop.storedDefault("blacklistedApps");
    std::multiset<std::string> names;
    if (!stored) {
        ADD_FAILURE() << "no stored blacklistedApps";
        return names;
    }
    for (const DefaultsValue& element : std::get<DefaultsArray>(stored->value)) {
        names.insert(std::get<std::string>(element.value));
    }
    return names;
}

// Throws when the key is missing or is not a bool, which fails the test.
bool storedIsEnabled(const sim::SimDesktop& desktop) {
    return std::get<bool>(desktop.storedDefault("isEnabled").value().value);
}

using Settings = SimFixture;

TEST_F(Settings, FirstStartIsOffWithNoExclusionsAndTheFirstBuildStoresThat) {
    launch();
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_TRUE(menu().blacklistedApps->empty());
    EXPECT_FALSE(storedIsEnabled(desktop));
    EXPECT_TRUE(storedNames(desktop).empty());
}

TEST_F(Settings, StoredValuesAreLoadedAndDuplicatesCollapse) {
    desktop.setDefault("isEnabled", {true});
    desktop.setDefault("blacklistedApps", stringArray({"Mail", "Notes", "Mail"}));
    launch();
    EXPECT_TRUE(*menu().isEnabled);
    EXPECT_EQ(*menu().blacklistedApps, (std::set<std::string>{"Mail", "Notes"}));
    // The duplicate is gone from the store too, because the first menu build saved the loaded set.
    EXPECT_EQ(storedNames(desktop), (std::multiset<std::string>{"Mail", "Notes"}));
}

class MistypedSettings : public SimFixture, public testing::WithParamInterface<DefaultsValue> {};

TEST_P(MistypedSettings, ReadAsOffAndEmptyAndAreOverwrittenAtTheFirstSave) {
    // A string is not read as a bool, whatever it says, so the switch is off.
    desktop.setDefault("isEnabled", {std::string("yes")});
    desktop.setDefault("blacklistedApps", GetParam());
    launch();
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_TRUE(menu().blacklistedApps->empty());
    EXPECT_FALSE(storedIsEnabled(desktop));
    EXPECT_TRUE(storedNames(desktop).empty());
}

// The first value is a bare string, not an array. The second has one element of the wrong type,
// which rejects the whole list: "Mail" is not kept.
INSTANTIATE_TEST_SUITE_P(SingleStringOrNumberInArray, MistypedSettings,
                         testing::Values(DefaultsValue{std::string("Mail")},
                                         DefaultsValue{DefaultsArray{{std::string("Mail")},
                                                                     {std::int64_t{7}}}}));

TEST_F(Settings, SaveWritesBothKeysEveryTime) {
    launch();
    core::FieldTestPeer::set(menu().isEnabled, true);
    core::FieldTestPeer::set(menu().blacklistedApps, std::set<std::string>{"Mail"});
    // Counted after launch, which has already saved, so the difference of 2 belongs to this one
    // call: one write for each key.
    const int writes = desktop.defaultsWriteCount();
    menu().saveSettings();
    EXPECT_EQ(desktop.defaultsWriteCount() - writes, 2);
    EXPECT_TRUE(storedIsEnabled(desktop));
    EXPECT_EQ(storedNames(desktop), (std::multiset<std::string>{"Mail"}));
}

// The exclusion test cleans the asked name and compares canonically: the same name in another
// Unicode composition, or with invisible characters around it, is the same application; another
// letter case is not.
TEST_F(Settings, ExclusionComparesCleanedCanonicalNamesCaseSensitively) {
    // The accent is a separate combining character here and part of a single letter below. The
    // list stores this form, so the other one matches only through canonical comparison.
    const std::string decomposed = "Cafe\u0301";
    const std::string precomposed = "Caf\u00E9";
    desktop.setDefault("blacklistedApps", stringArray({decomposed, "Mail"}));
    launch();

    struct Case {
        std::string name;
        bool excluded;
    };
    // Spaces, tabs, newlines, U+200E and U+200B are removed, even from the middle of a name, but
    // U+2060 is not, so that name stays different. "Mai" shows that a prefix is not enough.
    const Case cases[] = {
        {"Mail", true},
        {"\u200EMail", true},
        {"Mail\n", true},
        {" Ma\u200Bil\t", true},
        {precomposed, true},
        {decomposed, true},
        {"\u200E" + precomposed + " ", true},
        {"mail", false},
        {"MAIL", false},
        {"Mail\u2060", false},
        {"Mai", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu().isAppBlacklisted(c.name), c.excluded) << c.name;
    }
    // No isEnabled was stored, so the status is off; the matches above do not depend on it.
    EXPECT_FALSE(menu().getStatus());
}

}  // namespace
}  // namespace wl::test
