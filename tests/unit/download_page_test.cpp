/*
 * Checks how an optional host setting becomes the download link. An accepted host, with or without
 * a port, is placed unchanged between the scheme and the fixed fragment; a missing or rejected
 * setting gives the default link. Whole links are compared, so a rejected setting may not leave
 * even a part of itself behind.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/Diagnostics.h"
#include "update/DownloadPage.h"

namespace {

struct HostCase {
    // No value means that nothing is set, which differs from a setting that is present but empty;
    // both have a row.
    std::optional<std::string> setting;
    const char* url;
};
void PrintTo(const HostCase& c, std::ostream* os) {
    // The setting is escaped before printing because one row ends in a newline, which would break
    // up the test output.
    if (c.setting) {
        *os << '"' << wl::core::printableName(*c.setting) << '"';
    } else {
        *os << "no setting";
    }
}

class DownloadPage : public testing::TestWithParam<HostCase> {};

TEST_P(DownloadPage, IsAlwaysAWellFormedLink) {
    EXPECT_EQ(wl::update::downloadPageURL(GetParam().setting), GetParam().url);
}

// Ports run from 1 to 65535, so 1 and 8443 pass while 0 and 65536 fall back, as does a colon
// without digits. A leading or doubled dot leaves an empty label and is rejected too. Bracketed
// IPv6 addresses are not accepted, and letter case is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadPage,
    testing::Values(HostCase{std::nullopt, "https://wickerlane.app/#download"},
                    HostCase{"downloads.example.org", "https://downloads.example.org/#download"},
                    HostCase{"Mirror-2.example.org", "https://Mirror-2.example.org/#download"},
                    HostCase{"localhost:8443", "https://localhost:8443/#download"},
                    HostCase{"127.0.0.1:1", "https://127.0.0.1:1/#download"},
                    // Anything that could change where the link leads, or break it, falls back.
                    HostCase{"", "https://wickerlane.app/#download"},
                    HostCase{"evil.example/path", "https://wickerlane.app/#download"},
                    HostCase{"user@evil.example", "https://wickerlane.app/#download"},
                    HostCase{"evil.example#", "https://wickerlane.app/#download"},
                    HostCase{"evil.example?x", "https://wickerlane.app/#download"},
                    HostCase{"a b.example", "https://wickerlane.app/#download"},
                    HostCase{"example.org\n", "https://wickerlane.app/#download"},
                    HostCase{".example.org", "https://wickerlane.app/#download"},
                    HostCase{"example..org", "https://wickerlane.app/#download"},
                    HostCase{"example.org:", "https://wickerlane.app/#download"},
                    HostCase{"example.org:0", "https://wickerlane.app/#download"},
                    HostCase{"example.org:65536", "https://wickerlane.app/#download"},
                    HostCase{"example.org:80:80", "https://wickerlane.app/#download"},
                    HostCase{"[::1]:8080", "https://wickerlane.app/#download"}));

}  // namespace
