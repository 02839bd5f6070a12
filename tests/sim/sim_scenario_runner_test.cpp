/*
 * Checks the scenario text language from outside: escape sequences in both directions, the errors
 * for malformed text, and the outcome of runs that pass or fail. Most cases go through run, which
 * hands a text to runScenario under the fixed name s.scn and collects the status, transcript and
 * errors, so expected messages can spell out the "s.scn:LINE:" prefix. Three statuses are told
 * apart: passed, failed for an unmet expectation, and malformed for text that cannot be read or an
 * action that cannot be carried out. The table loops stream the input text, which tells which row
 * broke.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/sim/runner/Escapes.h"
#include "platform/sim/runner/ScenarioRunner.h"

namespace {

using namespace wl::sim::scenario;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
    int status;
    std::string transcript;
    std::string errors;
};

// The two streams stay separate so that a test can demand an empty transcript while errors are
// present.
Outcome run(const std::string& text) {
    std::ostringstream transcript;
    std::ostringstream errors;
    int status = runScenario("s.scn", text, transcript, errors);
    return {status, transcript.str(), errors.str()};
}

TEST(ScenarioEscapes, StandForTheirCharacters) {
    struct Case {
        std::string text;
        // No value means that unescape must refuse the text.
        std::optional<std::string> expected;
    };
    // Raw string literals keep their backslashes, so the left column is the text as typed in a
    // scenario, and the right one is decoded by the C++ compiler: \n\t\r goes in as six characters
    // and comes out as three. The last code point of Unicode is 10FFFF, so \U00110000 is one too
    // far.
    const Case cases[] = {
        {R"(plain)", "plain"},
        {R"(a\"b\\c)", "a\"b\\c"},
        {R"(\n\t\r)", "\n\t\r"},
        {R"(\x1b[31m)", "\x1b[31m"},
        {R"(\xff)", "\xff"},  // a raw byte: invalid UTF-8 on purpose
        {R"(\u200e)", "\u200e"},
        {R"(\U0001F600)", "\U0001F600"},
        {R"(\q)", std::nullopt},
        {R"(\x1)", std::nullopt},
        {R"(\ud800)", std::nullopt},  // a lone surrogate is no character
        {R"(\U00110000)", std::nullopt},
        {R"(end\)", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(unescape(c.text, error), c.expected) << c.text;
        // Ties the message to the result both ways: decoded text must leave error empty, refused
        // text must fill it. A fresh error string for each row keeps an earlier message from
        // counting.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << c.text;
    }
}

TEST(ScenarioEscapes, DisplayFormReadsBack) {
    std::string hostile = "a\"\\\x1b[2J\x7f\u200e";
    std::string shown = quotedForDisplay(hostile);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    std::string error;
    // The substr drops the surrounding quotes that the display form adds, since unescape takes the
    // bare text.
    EXPECT_EQ(unescape(shown.substr(1, shown.size() - 2), error), hostile);
}

TEST(ScenarioParsing, MalformedLinesNameTheirLineAndExitTwo) {
    struct Case {
        std::string scenario;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"frobnicate", 1, "unknown command 'frobnicate'"},
        {"# comment\n\nadvance soon", 3, "'soon' is not a number"},
        {"advance", 1, "missing a number"},
        {"advance 1 2", 1, "unexpected '2'"},
        {"trust maybe", 1, "expected on or off, found 'maybe'"},
        {"close Editor", 1, "no application is named 'Editor'"},
        {"app \"Editor", 1, "a quoted text is not closed"},
        {"app \"bad\\q\"", 1, "unknown escape \\q"},
        {"app A\nwindow A at 1 2 size 3", 2, "missing a number"},
        {"app A\nwindow A by 1 2 size 3 4", 2, "expected 'at', found 'by'"},
        {"app A\nfail A teleport", 2, "unknown accessibility call 'teleport'"},
        {"app A\nfail A windows badly", 2, "unknown failure kind 'badly'"},
        {"default k colour red", 1, "unknown value type 'colour'"},
        {"default k array {\"a\": 1}", 1, "not a JSON array"},
        {"default k array [null]", 1, "not null"},
        {"expect menu", 1, "missing the indented block"},
        {"expect menu\n    item \"a\"\n  item \"b\"", 3, "indented less"},
        {"expect nothing-much", 1, "unknown command 'expect nothing-much'"},
        {"launch\nlaunch", 2, "launched once"},
    };
    for (const auto& c : cases) {
        Outcome result = run(c.scenario);
        EXPECT_EQ(result.status, kScenarioMalformed) << c.scenario;
        EXPECT_THAT(result.errors, StartsWith("s.scn:" + std::to_string(c.line) + ": error: "))
            << c.scenario;
        EXPECT_THAT(result.errors, HasSubstr(c.message)) << c.scenario;
        EXPECT_EQ(result.transcript, "") << "nothing runs before the whole file is read";
    }
}

TEST(ScenarioParsing, UnknownCommandsListTheirUsage) {
    // An unknown expect form is answered with the known forms, while a known command with missing
    // arguments is answered with its own usage.
    EXPECT_THAT(run("expect bogus").errors, HasSubstr("expect line TEXT"));
    EXPECT_THAT(run("trust").errors, HasSubstr("usage:\n  trust ONOFF"));
}

TEST(ScenarioRunning, ActionsAndExpectationsAgreeWithoutTheSystem) {
    // The text has no launch command, yet apps, windows, close and quit must work. Pids count up
    // from 100, which is how the unnamed application can be addressed as 101. The raw string
    // passes \x1b on undecoded, so the scenario reader has to decode it.
    Outcome result = run(R"(
        app "Evil\x1b[2J"            # pid 100
        app-unnamed                  # pid 101
        window "Evil\x1b[2J" at 10 20 size 14 16
        close "Evil\x1b[2J"
        quit 101
        expect running "Evil\x1b[2J"
        expect not-running 101
        expect not-terminated "Evil\x1b[2J"
        default list array ["a", 1, [true, 2.5]]
        default flag int 1
        expect default list array ["a", 1, [true, 2.5]]
        expect default flag int 1
        expect default missing absent
        expect no-menu
        expect no-more-lines
        expect no-urls
        expect no-more-alerts
        expect observers 0
    )");
    EXPECT_EQ(result.status, kScenarioPassed) << result.errors;
}

TEST(ScenarioRunning, UnmetExpectationShowsExpectedAndFoundAndExitsOne) {
    struct Case {
        std::string scenario;
        std::string message;
    };
    // The found part sits on its own line, indented by two spaces. A default is compared by type
    // as well as value, so the report names both, as in "bool true".
    const Case cases[] = {
        {"app A\nexpect terminated A",
         "s.scn:2: expect terminated failed: expected a "
         "termination request for 'A' (pid 100)\n  found none"},
        {"default k bool true\nexpect default k string \"x\"",
         "expected default \"k\" string \"x\"\n  found bool true"},
        {"expect line \"hello\"", "expected next line \"hello\"\n  found no further line"},
        {"expect icon enable", "expected status icon \"enable\"\n  found \"(none)\""},
    };
    for (const auto& c : cases) {
        Outcome result = run(c.scenario);
        EXPECT_EQ(result.status, kScenarioFailed) << c.scenario;
        EXPECT_THAT(result.errors, HasSubstr(c.message)) << c.scenario;
    }
}

TEST(ScenarioRunning, ActionsThatCannotBeCarriedOutAreErrors) {
    // Comparing the whole error text also proves that nothing else is reported after the first
    // error.
    EXPECT_EQ(run("app A\nclose A").errors, "s.scn:2: error: 'A' has no window\n");
    EXPECT_EQ(run("toggle enable on").errors,
              "s.scn:1: error: the current menu has no global switch\n");
    // This application does have a window, so the press must be refused for another reason than in
    // the first case.
    EXPECT_EQ(run("screen none\napp A\nwindow A at 1 1 size 2 2\npress-button A").status,
              kScenarioMalformed);
}

TEST(ScenarioRunning, UnreadableFileIsAnError) {
    std::ostringstream transcript;
    std::ostringstream errors;
    EXPECT_EQ(runScenarioFile("/nonexistent/x.scn", transcript, errors), kScenarioMalformed);
    // No line number appears because no line was read, and the given path takes the place of the
    // scenario name.
    EXPECT_EQ(errors.str(), "/nonexistent/x.scn: error: cannot read the scenario file\n");
}

}  // namespace
