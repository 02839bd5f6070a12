// The tests' private desktop leaves nothing running behind it.
#include <gtest/gtest.h>
#include <poll.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/x11/Pidfd.h"
#include "support/ChildProcess.h"
#include "support/XSession.h"

namespace wl::test {
namespace {

// A program that started a daemon of its own and ended (as the accessibility bus's launcher, once
// the X server is gone, leaves its bus) leaves an orphan that no ChildProcess owns.
TEST(PrivateDesktop, WhatItsProgramsLeftRunningEndsWithIt) {
    auto session = std::make_unique<XSession>(XSession::WindowManager::None);
    // The orphan is a subshell, a fork that runs no other program: it is what it will be once its
    // number is printed. It reads the starter's stdin, which stays open until the test ends.
    ChildProcess starter({"sh", "-c", "exec 3<&0; (read line <&3) & echo $!"},
                         session->environment());
    const std::optional<std::string> pid =
        starter.waitForLine([](const std::string&) { return true; });
    ASSERT_TRUE(pid);
    ASSERT_TRUE(starter.waitForExit());
    const auto orphan = desktop::x11::Pidfd::open(std::stoi(*pid));
    ASSERT_TRUE(orphan) << "the orphan ended on its own";

    session.reset();

    // Readable once the process has ended, whether or not its new parent has reaped it yet.
    pollfd ended{orphan->fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 0), 1);
}

}  // namespace
}  // namespace wl::test
