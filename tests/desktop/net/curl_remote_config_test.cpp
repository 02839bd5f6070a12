/*
 * Runs the remote configuration client against real loopback servers, one HTTPS and one plain
 * HTTP, and checks what it reports and which values it then serves. A test installs a responder,
 * fetches through a helper that turns the asynchronous completion into a returned result, and
 * activates before it expects new values. The responder is shared with the server's threads, so it
 * is replaced and copied under a mutex. Later tests swap in other helper programs, and the last
 * one covers the setting that switches the check off.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "platform/Settings.h"
#include "platform/desktop/net/CurlRemoteConfig.h"
#include "platform/desktop/net/SwitchedOffRemoteConfig.h"

namespace wl::desktop::net {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::RemoteFetchStatus;
using testing::LoopbackServer;

// Bounds a wait that should end within milliseconds, so that a broken client fails the test
// instead of hanging it.
constexpr auto kHangGuard = 60s;

constexpr char kGoodDocument[] =
    R"({"latestVersion":"1.4.2","config":{"1.0.0":{"status":false,"message":"Blocked"}}})";

// What a fetch completion reported, with the id of the thread it ran on. The initial status is
// neither Success nor Failure, so a result returned after a timeout also fails the caller's status
// check.
struct FetchResult {
    RemoteFetchStatus status = RemoteFetchStatus::NoFetchYet;
    std::string error;
    std::thread::id thread;
};

// Blocks until the completion has run. The promise is shared with the callback because the
// callback may still run after the wait has given up and this function has returned; a promise on
// the stack would be gone by then.
FetchResult fetchAndWait(CurlRemoteConfig& client) {
    auto done = std::make_shared<std::promise<FetchResult>>();
    auto result = done->get_future();
    client.fetch([done](RemoteFetchStatus status, std::optional<platform::RemoteError> error) {
        done->set_value(
            {status, error ? error->localizedDescription : "", std::this_thread::get_id()});
    });
    if (result.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the fetch never completed";
        return {};
    }
    return result.get();
}

// Returns whether the activation changed the values. A timeout also returns false, but records a
// test failure first, so a test that expects false cannot pass by hanging.
bool activateAndWait(CurlRemoteConfig& client) {
    auto done = std::make_shared<std::promise<bool>>();
    auto changed = done->get_future();
    client.activate([done](bool hasChanged, std::optional<platform::RemoteError>) {
        done->set_value(hasChanged);
    });
    if (changed.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the activation never completed";
        return false;
    }
    return changed.get();
}

// Fetches and, from inside the fetch completion as the product does, activates.
FetchResult fetchThenActivate(CurlRemoteConfig& client) {
    auto done = std::make_shared<std::promise<FetchResult>>();
    auto result = done->get_future();
    client.fetch(
        [&client, done](RemoteFetchStatus status, std::optional<platform::RemoteError> error) {
            // Built before activating, so the thread id is that of the fetch completion and not of
            // the activation's.
            FetchResult fetched{status, error ? error->localizedDescription : "",
                                std::this_thread::get_id()};
            // A failed fetch ends the wait here without activating. Each path has to set the
            // promise exactly once: a second set_value would throw, and a missing one would run
            // into the time limit.
            if (status != RemoteFetchStatus::Success) {
                done->set_value(fetched);
                return;
            }
            client.activate([done, fetched](bool, std::optional<platform::RemoteError>) {
                done->set_value(fetched);
            });
        });
    if (result.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the fetch or activation never completed";
        return {};
    }
    return result.get();
}

// The route "/config" answers with whatever the test installs; "/chain/N" redirects N more times
// and then serves the good document.
class RemoteConfigTest : public ::testing::Test {
protected:
    using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Makes one certificate for the whole suite, since starting openssl for each test would only
    // cost time. mkdtemp replaces the X characters in place, which is why the pattern is a
    // writable array and not a pointer to a literal.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/wickerlane-net-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        certificateDir_ = pattern;
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
            key() + "' -out '" + certificate() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(certificateDir_); }
    static std::string certificate() { return (certificateDir_ / "cert.pem").string(); }
    static std::string key() { return (certificateDir_ / "key.pem").string(); }

    // Both servers get their routes before they start. The default responder can be installed last
    // because no client exists yet to send a request.
    void SetUp() override {
        https_ = std::make_unique<LoopbackServer>(certificate(), key());
        https_->routes().Get("/config",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 Responder responder;
                                 {
                                     // Only the copy is made under the lock. Calling the responder
                                     // with the mutex held would make respondWith() wait for as
                                     // long as a responder blocks, as those of the slow server and
                                     // cancellation tests do.
                                     std::lock_guard lock(mutex_);
                                     responder = responder_;
                                 }
                                 responder(request, response);
                             });
        https_->routes().Get(R"(/chain/(\d+))",
                             [](const httplib::Request& request, httplib::Response& response) {
                                 // Counts down through the path: /chain/2 leads to /chain/1, then
                                 // /chain/0, which serves the document. Reaching /chain/N from
                                 // another route therefore takes N + 1 redirects in total.
                                 const int left = std::stoi(request.matches[1]);
                                 if (left == 0) {
                                     response.set_content(kGoodDocument, "application/json");
                                 } else {
                                     response.set_redirect("/chain/" + std::to_string(left - 1));
                                 }
                             });
        https_->start();
        plain_.routes().Get("/plain", [this](const httplib::Request&, httplib::Response& response) {
            // The count lets tests prove that no request arrived, which an error text alone cannot
            // show.
            ++plainHits_;
            response.set_content(kGoodDocument, "application/json");
        });
        plain_.start();
        respondWith(kGoodDocument);
    }

    // Takes effect from the next request on; a request that has already copied its responder
    // finishes with the old one.
    void respondWith(Responder responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }
    void respondWith(std::string body) {
        respondWith([body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
    }

    // Overwrites caFile in its own copy of the options, so callers set only what their test is
    // about.
    std::unique_ptr<CurlRemoteConfig> httpsClient(CurlRemoteConfigOptions options = {}) {
        options.caFile = certificate();
        return std::make_unique<CurlRemoteConfig>(https_->url("/config"), options);
    }

    static inline std::filesystem::path certificateDir_;
    // Guards responder_, which server threads read while the test replaces it. Both are declared
    // before https_ and so destroyed after it, when the server's thread has been joined.
    std::mutex mutex_;
    Responder responder_;
    std::unique_ptr<LoopbackServer> https_;
    LoopbackServer plain_;
    std::atomic<int> plainHits_{0};
};

TEST_F(RemoteConfigTest, ActivatesTheFetchedDocumentWhetherConfigIsAnObjectOrText) {
    const json config = {{"1.0.0", {{"status", false}, {"message", "Blocked"}}}};
    struct Case {
        const char* name;
        std::string body;
        std::string latestVersion;
        json config;
    };
    // The two forms of config must read back as the same JSON. Wrongly typed or absent keys do not
    // fail the fetch: the text reads as empty and the JSON as discarded.
    const Case cases[] = {
        {"config as an object", kGoodDocument, "1.4.2", config},
        {"config as text holding JSON",
         json{{"latestVersion", "2.0"}, {"config", config.dump()}}.dump(), "2.0", config},
        {"mistyped values", R"({"latestVersion":5,"config":"{not json"})", "",
         json(json::value_t::discarded)},
        {"no keys", "{}", "", json(json::value_t::discarded)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        respondWith(c.body);
        auto client = httpsClient();
        const FetchResult fetched = fetchThenActivate(*client);
        ASSERT_EQ(fetched.status, RemoteFetchStatus::Success) << fetched.error;
        // The completion runs on another thread than the caller's, so callbacks must not touch the
        // caller's data without synchronisation.
        EXPECT_NE(fetched.thread, std::this_thread::get_id());
        EXPECT_EQ(client->stringValue("latestVersion"), c.latestVersion);
        const json read = client->jsonValue("config");
        // A discarded JSON value does not compare equal even to another discarded one, so this
        // case needs its own check instead of EXPECT_EQ.
        if (c.config.is_discarded()) {
            EXPECT_TRUE(read.is_discarded()) << read.dump();
        } else {
            EXPECT_EQ(read, c.config);
        }
    }
}

TEST_F(RemoteConfigTest, ValuesChangeOnlyOnActivation) {
    auto client = httpsClient();
    ASSERT_EQ(fetchAndWait(*client).status, RemoteFetchStatus::Success);
    // The fetch has succeeded, but its document is only pending: reads still give the empty text
    // of a client that has activated nothing.
    EXPECT_EQ(client->stringValue("latestVersion"), "");
    EXPECT_TRUE(activateAndWait(*client));
    EXPECT_EQ(client->stringValue("latestVersion"), "1.4.2");
    // Nothing fetched since: activating again changes nothing.
    EXPECT_FALSE(activateAndWait(*client));
    EXPECT_EQ(client->stringValue("latestVersion"), "1.4.2");
}

TEST_F(RemoteConfigTest, FollowsUpToThreeRedirects) {
    respondWith([](const httplib::Request&, httplib::Response& response) {
        // Exactly at the limit: /config to /chain/2, then /chain/1, then /chain/0 makes three
        // redirects.
        response.set_redirect("/chain/2");
    });
    auto client = httpsClient();
    const FetchResult fetched = fetchThenActivate(*client);
    ASSERT_EQ(fetched.status, RemoteFetchStatus::Success) << fetched.error;
    EXPECT_EQ(client->stringValue("latestVersion"), "1.4.2");
}

TEST_F(RemoteConfigTest, EveryFailureIsDescribedAndKeepsTheActiveValues) {
    auto client = httpsClient();
    // Activates a good document first, so that each failure below has values it could wrongly
    // replace. The same client goes through all the cases, so a failure must not spoil the next
    // fetch either.
    ASSERT_EQ(fetchThenActivate(*client).status, RemoteFetchStatus::Success);
    const json activeConfig = client->jsonValue("config");

    // About 200,000 bytes, well below the size cap of 1,048,576, so it is the depth limit that
    // refuses this document and not the size limit.
    const std::string deeplyNested = R"({"latestVersion":"9.9","config":)" +
                                     std::string(100'000, '[') + std::string(100'000, ']') + "}";
    struct Case {
        const char* name;
        Responder responder;
        std::string expectedError;
    };
    auto serve = [](std::string body) -> Responder {
        return [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        };
    };
    // The first oversized body is 1,048,577 bytes, one over the cap, and its length is declared.
    // The second is sent in chunks without a length, so the client can only notice the excess
    // while receiving.
    const Case cases[] = {
        {"not found",
         [](const httplib::Request&, httplib::Response& response) { response.status = 404; },
         "answered with HTTP status 404"},
        {"a declared length over the cap", serve(std::string((1 << 20) + 1, ' ')),
         "is larger than 1048576 bytes"},
        {"an undeclared length over the cap",
         [](const httplib::Request&, httplib::Response& response) {
             response.set_chunked_content_provider(
                 "application/json", [](std::size_t offset, httplib::DataSink& sink) {
                     // Ends the body at 2 MiB, so the response is finite even for a client that
                     // reads on. With chunks of 64 KiB, 16 reach the cap exactly and the 17th
                     // exceeds it.
                     if (offset >= (2u << 20)) {
                         sink.done();
                         return true;
                     }
                     const std::string chunk(64 * 1024, ' ');
                     return sink.write(chunk.data(), chunk.size());
                 });
         },
         "is larger than 1048576 bytes"},
        {"nested too deeply", serve(deeplyNested), "nests deeper than 64 levels"},
        {"not JSON", serve(R"({"latestVersion":"9.9",)"), "is not valid JSON"},
        {"not an object", serve(R"(["9.9"])"), "is not a JSON object"},
        {"a redirect to plain HTTP",
         [this](const httplib::Request&, httplib::Response& response) {
             response.set_redirect(plain_.url("/plain"));
         },
         "HTTPS never falls back to plain HTTP"},
        {"too many redirects",
         [](const httplib::Request&, httplib::Response& response) {
             // One more than allowed: this redirect and those from /chain/3 to /chain/0 make four.
             response.set_redirect("/chain/3");
         },
         "Too many redirects (more than 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        respondWith(c.responder);
        const FetchResult fetched = fetchAndWait(*client);
        EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
        EXPECT_NE(fetched.error.find(c.expectedError), std::string::npos) << fetched.error;
        // A failed fetch must leave nothing pending, so activating reports no change and both
        // values stay those of the first document.
        EXPECT_FALSE(activateAndWait(*client));
        EXPECT_EQ(client->stringValue("latestVersion"), "1.4.2");
        EXPECT_EQ(client->jsonValue("config"), activeConfig);
    }
    // The redirect to plain HTTP must be refused before any request goes out; one hit would mean
    // that the client had followed it and complained afterwards.
    EXPECT_EQ(plainHits_, 0);
}

// The responder holds its answer back until released, so the fetch can only end through the
// client's own limit of 300 ms, far below the 60 s of the hang guard.
TEST_F(RemoteConfigTest, ASlowServerFailsAtTheTimeLimit) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    respondWith([released](const httplib::Request&, httplib::Response& response) {
        released.wait();
        response.set_content(kGoodDocument, "application/json");
    });
    CurlRemoteConfigOptions options;
    options.totalTimeout = 300ms;
    auto client = httpsClient(options);
    const FetchResult fetched = fetchAndWait(*client);
    // The handler is still waiting on the server's side. It has to be released before the fixture
    // is torn down, because stopping the server waits for its running handlers.
    release.set_value();
    EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
    EXPECT_NE(fetched.error.find("timed out"), std::string::npos) << fetched.error;
}

TEST_F(RemoteConfigTest, DestroyingTheClientCancelsAFetchInProgressWithoutItsCompletion) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    respondWith([&entered, released](const httplib::Request&, httplib::Response&) {
        // May run only once, as setting a promise twice throws; the test makes a single request.
        entered.set_value();
        released.wait();
    });
    auto client = httpsClient();
    std::atomic<bool> completed{false};
    client->fetch([&completed](RemoteFetchStatus, std::optional<platform::RemoteError>) {
        completed = true;
    });
    // Waits until the request has reached the handler. Without this, the client could be destroyed
    // before the fetch had begun, and cancelling a running one would go untested.
    ASSERT_EQ(entered.get_future().wait_for(kHangGuard), std::future_status::ready);
    // Destroyed while the server still withholds its answer, so the fetch cannot have finished
    // normally. Releasing the handler first would let a genuine answer race with the cancellation.
    client.reset();
    release.set_value();
    EXPECT_FALSE(completed);
}

// The request runs in a helper program; one that cannot run, or ends without an answer, is a
// described failure like any other, and the values stay as they were.
TEST_F(RemoteConfigTest, AFetchingHelperThatFailsIsDescribed) {
    struct Case {
        const char* helper;
        const char* description;
    };
    // Three ways to fail: a program that does not exist, one that exits with status 1, and one
    // that exits with status 0 but prints nothing. The first message gives the full path, the
    // others only the program's name.
    for (const Case& c : {Case{"/nonexistent/wickerlane-http-get",
                               ": cannot run /nonexistent/wickerlane-http-get: No such file"},
                          Case{"/bin/false", ": false ended with status 1 without an answer"},
                          Case{"/bin/true", ": true gave no answer"}}) {
        SCOPED_TRACE(c.helper);
        CurlRemoteConfigOptions options;
        options.helper = c.helper;
        CurlRemoteConfig client(plain_.url("/plain"), options);
        const FetchResult fetched = fetchAndWait(client);
        EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
        EXPECT_NE(fetched.error.find("Could not fetch " + plain_.url("/plain") + c.description),
                  std::string::npos)
            << fetched.error;
        // With the helper failing, nothing may reach the server: the client must not fall back to
        // making the request itself.
        EXPECT_EQ(plainHits_, 0);
    }
}

// Every user of the machine can read a process's arguments; an address may carry a token. The
// helper is told the request on its standard input, and its arguments hold nothing of it.
TEST_F(RemoteConfigTest, TheAddressNeverAppearsInTheHelpersArguments) {
    const std::filesystem::path helper = certificateDir_ / "recording-helper";
    {
        // The inner scope closes the script before it is run. While it was open for writing, its
        // text might not be flushed yet, and Linux refuses to execute such a file.
        std::ofstream script(helper);
        script << "#!/bin/sh\n"
               << "printf '%s\\n' \"$0\" \"$@\" > '" << (certificateDir_ / "arguments").string()
               << "'\ncat > '" << (certificateDir_ / "request").string() << "'\nexit 1\n";
    }
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
    CurlRemoteConfigOptions options;
    options.helper = helper;
    const std::string url = plain_.url("/plain?token=s3cret");
    CurlRemoteConfig client(url, options);

    EXPECT_EQ(fetchAndWait(client).status, RemoteFetchStatus::Failure);

    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(certificateDir_ / "arguments").find("s3cret"), std::string::npos);
    const std::string request = read(certificateDir_ / "request");
    // A file that cannot be read yields empty text, which would pass the check on the arguments.
    // This one would fail then, so it also shows that the helper ran and got the address, as the
    // last line of its input.
    EXPECT_TRUE(request.ends_with("\n" + url)) << request;
}

TEST_F(RemoteConfigTest, PlainHttpWorksOnLoopbackAndRespectsTheMinimumFetchInterval) {
    CurlRemoteConfig client(plain_.url("/plain"));
    // With no minimum interval, each of the two fetches reaches the server, giving 2 hits.
    client.setMinimumFetchInterval(0);
    ASSERT_EQ(fetchAndWait(client).status, RemoteFetchStatus::Success);
    ASSERT_EQ(fetchAndWait(client).status, RemoteFetchStatus::Success);
    EXPECT_EQ(plainHits_, 2);

    client.setMinimumFetchInterval(3600);
    // Within the interval the fetch reports Success without a request, so the count stays at 2.
    // The document fetched earlier is still pending and can be activated afterwards.
    ASSERT_EQ(fetchAndWait(client).status, RemoteFetchStatus::Success);
    EXPECT_EQ(plainHits_, 2);
    EXPECT_TRUE(activateAndWait(client));
    EXPECT_EQ(client.stringValue("latestVersion"), "1.4.2");
}

TEST_F(RemoteConfigTest, RefusesPlainHttpOffLoopbackBeforeConnecting) {
    // 192.0.2.0/24 is reserved for documentation; the client must refuse it without a packet.
    CurlRemoteConfig direct("http://192.0.2.1/remote-config.json");
    FetchResult fetched = fetchAndWait(direct);
    EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
    EXPECT_NE(fetched.error.find("plain HTTP is allowed only to a loopback address"),
              std::string::npos)
        << fetched.error;

    // The first hop is plain HTTP on loopback and therefore allowed, so the refusal can only come
    // from checking the redirect's target. The message has to name that target and not the address
    // first asked for.
    LoopbackServer redirector;
    redirector.routes().Get("/config", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://192.0.2.1/remote-config.json");
    });
    redirector.start();
    CurlRemoteConfig redirected(redirector.url("/config"));
    fetched = fetchAndWait(redirected);
    EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
    EXPECT_NE(fetched.error.find("Refusing http://192.0.2.1/remote-config.json"), std::string::npos)
        << fetched.error;
}

TEST_F(RemoteConfigTest, ARefusedConnectionIsDescribed) {
    // A socket bound but not listening: its port refuses connections for the whole test.
    const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(bound, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // The port was left at 0 for the kernel to choose; this reads back the chosen one for the
    // address below.
    ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/config";

    CurlRemoteConfig client(url);
    const FetchResult fetched = fetchAndWait(client);
    close(bound);
    EXPECT_EQ(fetched.status, RemoteFetchStatus::Failure);
    EXPECT_NE(fetched.error.find("Could not fetch " + url), std::string::npos) << fetched.error;
    // Leaves out the first letter to match the word in either case.
    EXPECT_NE(fetched.error.find("onnect"), std::string::npos) << fetched.error;
}

}  // namespace
}  // namespace wl::desktop::net

namespace wl::desktop::net {
namespace {

// The one read-only setting the client is made from.
class UrlSetting final : public platform::Defaults {
public:
    explicit UrlSetting(std::optional<std::string> url) : url_(std::move(url)) {}
    bool boolForKey(std::string_view) override { return false; }
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> stringForKey(std::string_view key) override {
        // Answers for one key only. An absent setting and an empty one stay distinct here, as
        // nullopt and as an empty text, and the test depends on that difference.
        return key == platform::keyOf(platform::Setting::RemoteConfigURL) ? url_ : std::nullopt;
    }
    void setBool(std::string_view, bool) override {}
    void setStringArray(std::string_view, const std::vector<std::string>&) override {}

private:
    std::optional<std::string> url_;
};

// Keeps each line as its own string, because the view passed in need not outlive the call.
class LineRecorder final : public platform::Output {
public:
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Three outcomes: an absent setting gives the default address, a custom one is returned as it is,
// and an empty one gives nullopt, meaning no address to fetch from.
TEST(UpdateCheckSetting, AnEmptyURLSwitchesTheCheckOffAndItSaysSoInsteadOfFetching) {
    UrlSetting absent(std::nullopt);
    UrlSetting custom("https://example.org/config.json");
    UrlSetting off("");
    EXPECT_EQ(CurlRemoteConfig::urlFromSettings(absent),
              std::string(platform::defaultTextOf(platform::Setting::RemoteConfigURL)));
    EXPECT_EQ(CurlRemoteConfig::urlFromSettings(custom), "https://example.org/config.json");
    EXPECT_EQ(CurlRemoteConfig::urlFromSettings(off), std::nullopt);

    LineRecorder output;
    SwitchedOffRemoteConfig client(output);
    bool completed = false;
    client.configure();
    client.setMinimumFetchInterval(0);
    client.fetch([&completed](platform::RemoteFetchStatus, std::optional<platform::RemoteError>) {
        completed = true;
    });
    EXPECT_FALSE(completed) << "nothing was fetched, and nothing failed";
    // Comparing the whole list also proves that configuring, setting the interval and fetching
    // together print just this one line.
    EXPECT_EQ(output.lines,
              (std::vector<std::string>{"Update check switched off (\"remoteConfigURL\" is empty): "
                                        "nothing fetched"}));
    // Reads give the same empty results as a client that has activated nothing, so callers need no
    // special case for the switched-off check.
    EXPECT_EQ(client.stringValue("latestVersion"), "");
    EXPECT_TRUE(client.jsonValue("config").is_discarded());
}

}  // namespace
}  // namespace wl::desktop::net
