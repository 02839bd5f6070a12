/*
 * Checks what Permission writes to the output when it asks the system to start the application at
 * login. Each case configures a simulated desktop with a system version, a registration error, a
 * bundle identifier and the result of the older login call, then asks twice. The table shows that
 * the system version picks which of the two mechanisms decides the outcome.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"
#include "system/Permission.h"

namespace wl::test {
namespace {

// One row of the table: the state given to the desktop and the lines that a single call must
// write. No registrationError means that registration succeeds, and empty lines mean that the call
// stays silent.
struct LoginCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int osMajor;
    std::optional<std::string> registrationError;
    std::optional<std::string> bundleIdentifier;
    bool legacyResult;
    std::vector<std::string> lines;
};
// Without this GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchAtLogin : public testing::TestWithParam<LoginCase> {};

TEST_P(LaunchAtLogin, RegistersAndWritesTheOutcome) {
    const LoginCase& c = GetParam();
    sim::SimDesktop desktop;
    desktop.setOperatingSystemVersion(c.osMajor, 0, 0);
    desktop.setLoginRegistrationError(c.registrationError);
    desktop.setBundleIdentifier(c.bundleIdentifier);
    desktop.setLegacyLoginResult(c.legacyResult);
    system::Permission permission(desktop.bundle(), desktop.loginItems(), desktop.output());

    permission.enableLaunchAtStartup();
    // Every launch asks again, whatever the previous answer was.
    permission.enableLaunchAtStartup();

    // Two calls were made, so the expected output is the row's lines twice over; for the silent
    // case that is still nothing.
    std::vector<std::string> expected = c.lines;
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(desktop.outputLines(), expected);
}

const std::string kError =
    "Error Domain=SMAppServiceErrorDomain Code=1 \"Operation not permitted\" "
    "UserInfo={NSLocalizedFailureReason=Operation not permitted}";

// The input that should not matter is set against the expected outcome. On 13 the older call would
// fail and on 14 it would succeed, yet the registration error decides; on 12 it is the other way
// round. Without a bundle identifier version 12 writes nothing, even though the older call would
// succeed.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchAtLogin,
    testing::Values(LoginCase{"Registered",
                              13,
                              std::nullopt,
                              "dev.wickerlane.app",
                              false,
                              {"Successfully registered for launch at login"}},
                    LoginCase{"RegistrationFailed",
                              14,
                              kError,
                              "dev.wickerlane.app",
                              true,
                              {"Failed to register app for launch at login: " + kError}},
                    LoginCase{"OlderSystemEnabled",
                              12,
                              kError,
                              "dev.wickerlane.app",
                              true,
                              {"Successfully enabled launch at login"}},
                    LoginCase{"OlderSystemFailed",
                              12,
                              std::nullopt,
                              "dev.wickerlane.app",
                              false,
                              {"Failed to enable launch at login"}},
                    LoginCase{
                        "OlderSystemWithoutIdentifier", 12, std::nullopt, std::nullopt, true, {}}),
    [](const testing::TestParamInfo<LoginCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wl::test
