/*
 * Exercises the rules that decide where a request may go. checkUrl returns either a UrlTarget or a
 * refusal text, and the redirect test passes such targets on to refusalOfRedirect, where an empty
 * string means the redirect is allowed. The last test builds raw socket addresses and asks
 * isLoopbackAddress about them, so the loopback rule is checked both on URL text and on binary
 * addresses.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>
#include <variant>

#include "platform/desktop/net/UrlPolicy.h"

namespace wl::desktop::net {
namespace {

TEST(UrlPolicy, AllowsHttpsAnywhereAndPlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://wickerlane.app/remote-config.json", true},
        {"https://192.0.2.1/config", true},
        {"http://127.0.0.1:8080/config", true},
        {"http://127.45.6.7/config", true},
        {"http://[::1]:8080/config", true},
        {"http://localhost/config", true},
        {"HTTP://LOCALHOST/config", true},
        {"http://192.0.2.1/config", false},
        {"http://127.0.0.1.example.com/config", false},
        {"http://127.0.0.1@192.0.2.1/config", false},
        {"http://[::ffff:192.0.2.1]/config", false},
        {"http://localhost.example.com/config", false},
        {"ftp://127.0.0.1/config", false},
        {"file:///etc/passwd", false},
        {"wickerlane.app/remote-config.json", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto checked = checkUrl(c.url);
        EXPECT_EQ(std::holds_alternative<UrlTarget>(checked), c.allowed);
        if (const auto* refusal = std::get_if<std::string>(&checked)) {
            EXPECT_FALSE(refusal->empty());
        }
    }
}

TEST(UrlPolicy, RedirectsNeverLeaveHttpsForPlainHttp) {
    // std::get throws if checkUrl refused the URL, so each URL used here must be acceptable on its
    // own; that is why the plain HTTP ones are all loopback.
    auto target = [](const char* url) { return std::get<UrlTarget>(checkUrl(url)); };
    // The target would pass checkUrl by itself; it is the step down from HTTPS that is refused.
    EXPECT_NE(refusalOfRedirect(target("https://example.org/a"), target("http://127.0.0.1/b")), "");
    EXPECT_EQ(refusalOfRedirect(target("https://example.org/a"), target("https://example.net/b")),
              "");
    EXPECT_EQ(refusalOfRedirect(target("http://127.0.0.1/a"), target("https://example.org/b")), "");
    EXPECT_EQ(refusalOfRedirect(target("http://127.0.0.1/a"), target("http://[::1]/b")), "");
}

TEST(UrlPolicy, TellsLoopbackSocketAddresses) {
    auto v4 = [](const char* text) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, text, &address.sin_addr);
        return isLoopbackAddress(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    };
    auto v6 = [](const char* text) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &address.sin6_addr);
        return isLoopbackAddress(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    };
    EXPECT_TRUE(v4("127.0.0.1"));
    EXPECT_TRUE(v4("127.255.0.9"));
    EXPECT_FALSE(v4("128.0.0.1"));
    EXPECT_FALSE(v4("10.0.0.1"));
    EXPECT_TRUE(v6("::1"));
    EXPECT_TRUE(v6("::ffff:127.0.0.1"));
    EXPECT_FALSE(v6("::ffff:192.0.2.1"));
    EXPECT_FALSE(v6("2001:db8::1"));
    // A length too short for the family is not trusted.
    sockaddr_in6 truncated{};
    truncated.sin6_family = AF_INET6;
    truncated.sin6_addr = in6addr_loopback;
    // The address is ::1, so only the length can cause the refusal: 16 bytes end in the middle of
    // sin6_addr, which starts at offset 8 and is 16 bytes long.
    EXPECT_FALSE(isLoopbackAddress(reinterpret_cast<const sockaddr*>(&truncated), 16));
}

}  // namespace
}  // namespace wl::desktop::net
