// Names come from other programs: whatever bytes they hold, lines stay printable and the system
// keeps working.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/DesktopHarness.h"

namespace wl::test {
namespace {

// The cast matters where char is signed: 0xff would be -1, below 0x20, and count as a control
// byte. Bytes from 0x80 up pass here, so their escaping is checked only by the exact lines the
// test waits for.
bool printable(const std::string& line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

TEST(HostileNames, AreWrittenEscapedAndTheirApplicationsStillClose) {
    struct Case {
        std::string wmClass;
        std::string printed;
    };
    // The second name mixes bytes that are never valid UTF-8 with c2 9b, a valid encoding of the
    // control character U+009B, which must be escaped too. The third expects 65536 characters back
    // uncut.
    const Case cases[] = {
        {"\x1b[31mRed\x1b[0m\x07", "\\x1b[31mRed\\x1b[0m\\x07"},
        {"Bad\xff\xfe\xc2\x9bName", "Bad\\xff\\xfe\\xc2\\x9bName"},
        {std::string(64 * 1024, 'W'), std::string(64 * 1024, 'W')},
    };
    DesktopHarness desktop;
    desktop.startWickerlane();
    for (const Case& c : cases) {
        // Cut to 40 characters so that a failure does not print the 64 KB name.
        SCOPED_TRACE(c.printed.substr(0, 40));
        auto fixture = desktop.startFixture({"--class", c.wmClass});
        ASSERT_TRUE(desktop.waitForObservation(c.printed));
        desktop.clickCloseButton(fixture.windows[0]);
        EXPECT_TRUE(desktop.wickerlane().waitForLine(terminatedLine(c.printed)));
        const auto status = fixture.process->waitForExit();
        EXPECT_TRUE(status && status->signal == SIGTERM);
    }
    const auto& lines = desktop.wickerlane().lines();
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), printable));
    EXPECT_TRUE(desktop.wickerlane().isRunning());
}

}  // namespace
}  // namespace wl::test
