/*
 * Launches the application on the simulated desktop with scripted remote values and checks what
 * the update check leaves behind: menu flags, the stored switch, alerts, opened links and printed
 * lines. Any scripting of the desktop comes first, then launchAndSettle carries the fetch through
 * to its main-queue work, and only then are results read. The parameterised suites cover failed
 * fetches and combinations of remote documents with the completion's thread, while the plain tests
 * cover a missing running version and the number of fetches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Fixture.h"
#include "MenuTestSupport.h"
#include "core/Diagnostics.h"

// Found by argument-dependent lookup, so it must live in the enum's own namespace; internal
// linkage keeps it from meeting another test file's printer.
namespace wl::sim {
// GoogleTest prints a tuple parameter element by element, so this supplies a readable word for the
// thread half of an UpdateOutcome parameter.
static void PrintTo(CompletionThread thread, std::ostream* os) {
    *os << (thread == CompletionThread::Main ? "main" : "worker");
}
}  // namespace wl::sim

namespace wl::test {
namespace {

using platform::ui::ControlState;

// Expected whenever a notice has no usable message of its own, for example when "message" is the
// number 7.
constexpr const char* kDefaultText = "Please update the app to continue using it.";
constexpr const char* kRequiredNotice = "\u26a0 Update required, download here";
constexpr const char* kAvailableNotice = "Update available, download here";

class UpdateCheckBase : public SimFixture {
protected:
    // Launches trusted and switched on, lets the fetch complete and its main-queue work run.
    void launchAndSettle() {
        // Trust and the stored switch are on before launch, so a switch found off afterwards
        // points to the update check and not to the starting state.
        desktop.setTrusted(true);
        desktop.setDefault("isEnabled", {true});
        launch();
        // The wait must come before the drain: a completion on a worker could otherwise post its
        // main-queue work after the queue was already found idle.
        desktop.waitForRemoteCompletions();
        desktop.runUntilIdle();
    }
    long count(const std::string& line) const {
        // Compares whole lines, so "Update required" does not count a longer line such as "Update
        // required, download here".
        return std::count(lines().begin(), lines().end(), line);
    }
    void switchOnFromTheMenu() {
        // The new state is set by hand before the action runs, so the action finds the switch
        // already on, as after a user's click.
        desktop.globalSwitch()->state = ControlState::On;
        desktop.globalSwitch()->perform();
    }
};

// Tests of one suite must share a fixture class, so the plain tests get this empty one.
class UpdateCheck : public UpdateCheckBase {};

struct FetchFailureCase {
    std::optional<std::string> error;
    const char* errorLine;
};
void PrintTo(const FetchFailureCase& c, std::ostream* os) {
    *os << (c.error ? core::printableName(*c.error) : "no error");
}

// Uses WithParamInterface because the base already brings in testing::Test; TestWithParam would
// add a second copy of it.
class FailedFetch : public UpdateCheckBase, public testing::WithParamInterface<FetchFailureCase> {};

TEST_P(FailedFetch, WritesTwoLinesAndChangesNothing) {
    desktop.setRemoteFetchFailure(GetParam().error);
    // 9.0 is newer than the running version, so the flags below would change if values were used
    // despite the failed fetch.
    desktop.setRemoteValue("latestVersion", "9.0");
    launchAndSettle();

    const auto notFetched = std::find(lines().begin(), lines().end(), "Config not fetched");
    // Both assertions must stop the test on failure, since the next steps advance and dereference
    // this iterator.
    ASSERT_NE(notFetched, lines().end());
    ASSERT_NE(notFetched + 1, lines().end());
    EXPECT_EQ(*(notFetched + 1), GetParam().errorLine);
    EXPECT_FALSE(*menu().updateRequired || *menu().updateAvailable);
    EXPECT_TRUE(*menu().isEnabled);
    EXPECT_TRUE(desktop.alertsShown().empty());
    // A count of one means that no rebuilt menu was attached after the one from launch.
    EXPECT_EQ(desktop.menusAttached(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailedFetch,
    testing::Values(FetchFailureCase{"The request timed out.", "Error: The request timed out."},
                    FetchFailureCase{std::nullopt, "Error: No error available."}));

// At most one of required and available is true in a row; with both false the alert fields are
// null and the test returns before reading them.
struct OutcomeCase {
    const char* name;
    const char* config;
    const char* latest;
    bool required;
    bool available;
    const char* alertTitle;  // null: no notice
    const char* alertText;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateOutcome
    : public UpdateCheckBase,
      public testing::WithParamInterface<std::tuple<OutcomeCase, sim::CompletionThread>> {};

TEST_P(UpdateOutcome, SetsTheFlagSwitchesOffRebuildsAndShowsOneNotice) {
    const auto& [c, thread] = GetParam();
    desktop.setRemoteCompletionThread(thread);
    desktop.setRemoteValue("config", std::string(c.config));
    desktop.setRemoteValue("latestVersion", std::string(c.latest));
    launchAndSettle();

    EXPECT_EQ(*menu().updateRequired, c.required);
    EXPECT_EQ(*menu().updateAvailable, c.available);
    EXPECT_EQ(count("Update required"), c.required ? 1 : 0);
    EXPECT_EQ(desktop.menuItemTitled(kRequiredNotice) != nullptr, c.required);
    EXPECT_EQ(desktop.menuItemTitled(kAvailableNotice) != nullptr, c.available);
    if (c.alertTitle == nullptr) {
        EXPECT_TRUE(desktop.alertsShown().empty());
        EXPECT_TRUE(*menu().isEnabled);
        return;
    }
    EXPECT_FALSE(*menu().isEnabled);
    EXPECT_EQ(storedBool(desktop, "isEnabled"), false);
    EXPECT_EQ(desktop.statusIcon(), "disable");
    // Must be an assertion, because front() on an empty list is undefined.
    ASSERT_EQ(desktop.alertsShown().size(), 1u);
    const platform::Alert& alert = desktop.alertsShown().front().alert;
    EXPECT_EQ(alert.messageText, c.alertTitle);
    EXPECT_EQ(alert.informativeText, c.alertText);
    EXPECT_EQ(alert.style, platform::AlertStyle::Informational);
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Download the new version"});
    EXPECT_EQ(desktop.openedURLs(), std::vector<std::string>{"https://wickerlane.app/#download"});

    // A required update keeps the behaviour off; an available one lets the user switch it on.
    switchOnFromTheMenu();
    EXPECT_EQ(*menu().isEnabled, !c.required);
}

// The running version acts as 1.0.0: "Available" has an entry only for 0.9.0, but 1.0.10 is newer.
// In "NothingNew" the text "false" is not the boolean, and 1.0 equals 1.0.0. Five documents on two
// threads give ten tests.
INSTANTIATE_TEST_SUITE_P(
    Documents, UpdateOutcome,
    testing::Combine(
        testing::Values(
            OutcomeCase{"Required",
                        R"({"1.0.0": {"status": false, "message": "1.0.0 is <b>blocked</b>."}})",
                        "2.0.0", true, false, "Update Required", "1.0.0 is <b>blocked</b>."},
            OutcomeCase{"RequiredWithNumericMessage",
                        R"({"1.0.0": {"forceUpdate": true, "message": 7}})", "1.0.0", true, false,
                        "Update Required", kDefaultText},
            OutcomeCase{"Available", R"({"0.9.0": {"status": false}})", "1.0.10", false, true,
                        "Update Available", kDefaultText},
            OutcomeCase{"NothingNew", R"({"1.0.0": {"status": "false"}})", "1.0", false, false,
                        nullptr, nullptr},
            OutcomeCase{"ConfigNotJson", R"({"1.0.0": )", "1.0.0", false, false, nullptr, nullptr}),
        testing::Values(sim::CompletionThread::Worker, sim::CompletionThread::Main)),
    [](const auto& info) {
        // Test names must be unique, so the suffix separates the two runs of a document, as in
        // RequiredOnWorker and RequiredOnMain.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == sim::CompletionThread::Worker ? "OnWorker" : "OnMain");
    });

TEST_F(UpdateCheck, WithoutARunningVersionAnyPositiveLatestIsNewer) {
    desktop.setShortVersion(std::nullopt);
    // A status of true blocks nothing, so the outcome rests on the version comparison alone, where
    // 0.0.1 has a component above zero.
    desktop.setRemoteValue("config", R"({"": {"status": true}})");
    desktop.setRemoteValue("latestVersion", "0.0.1");
    launchAndSettle();
    EXPECT_TRUE(*menu().updateAvailable);
    EXPECT_FALSE(*menu().updateRequired);
}

TEST_F(UpdateCheck, FetchesOnceFromTheServiceItself) {
    launchAndSettle();
    EXPECT_EQ(desktop.remoteFetchCount(), 1);
    EXPECT_TRUE(desktop.alertsShown().empty());
}

}  // namespace
}  // namespace wl::test
