/*
 * Checks which address sessionBusAddress() picks from two environment variables, against a socket
 * and a plain file in a temporary directory. Both variables are set afresh for each table row, so
 * no row depends on the one before it. The expected result is either the exact address text or no
 * address.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "TempHome.h"
#include "platform/desktop/xdg/SessionBusAddress.h"

namespace wl::desktop::xdg {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A listening socket at `path`, as the per-user bus of a systemd session has one.
class BusSocket {
public:
    explicit BusSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed structure and the length less one keep a final null byte; a longer path would
        // be cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~BusSocket() { ::close(fd_); }
    BusSocket(const BusSocket&) = delete;
    BusSocket& operator=(const BusSocket&) = delete;

private:
    int fd_;
};

TEST(SessionBusAddress, TheVariableComesFirstThenTheUserBusSocketAndNothingElse) {
    const TempDir runtime;
    // The space and the colon have to be escaped in an address: they come back as %20 and %3A.
    const std::filesystem::path odd = runtime.path() / "run dir:1";
    std::filesystem::create_directories(odd);
    const BusSocket socket(odd / "bus");
    std::filesystem::create_directories(runtime.path() / "plain");
    // The name is right but the file type is not, so this entry gives no address.
    testing::writeFile(runtime.path() / "plain/bus", "not a socket");

    struct Case {
        std::optional<std::string> variable;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> expected;
    };
    const std::string escapedOdd = "unix:path=" + runtime.path().string() + "/run%20dir%3A1/bus";
    const Case cases[] = {
        {"unix:path=/somewhere", odd.string(), "unix:path=/somewhere"},
        {std::nullopt, odd.string(), escapedOdd},
        {"", odd.string(), escapedOdd},
        {std::nullopt, (runtime.path() / "plain").string(), std::nullopt},
        {std::nullopt, (runtime.path() / "missing").string(), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty optional means unset, unlike the empty string in the third row, though both
        // fall through to the socket.
        const ScopedEnv variable("DBUS_SESSION_BUS_ADDRESS", c.variable);
        const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(sessionBusAddress(), c.expected)
            << c.variable.value_or("(unset)") << " / " << c.runtimeDir.value_or("(unset)");
    }
}

}  // namespace
}  // namespace wl::desktop::xdg
