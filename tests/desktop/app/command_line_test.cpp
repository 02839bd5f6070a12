/*
 * Checks how arguments are sorted into requests and what is printed for them. A table drives the
 * first test: each row is put behind the program name, parsed by the constructor, compared with
 * the expected request and, unless that is Run, answered into two string streams. The other tests
 * look into the help text and read the toolkit's display and platform with no application object
 * created in the test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/desktop/app/CommandLine.h"

namespace wl::desktop::app {
namespace {

TEST(CommandLine, AnswersItsOwnOptionsLeavesTheToolkitsAndRejectsTheRest) {
    using Request = CommandLine::Request;
    struct Case {
        QStringList arguments;
        Request request;
        int status;
        std::string out;  // expected start of standard output
        std::string err;  // expected standard error
    };
    const std::string version = std::string("wickerlane ") + WICKERLANE_VERSION + "\n";
    const std::string tryHelp = "Try 'wickerlane --help' for more information.\n";
    // Precedence shows in the mixed rows: help wins over version, and a stray argument turns even
    // a help request into a Mistake with status 2.
    const Case cases[] = {
        {{}, Request::Run, 0, "", ""},
        {{"-display", ":3", "-style", "fusion", "--platform=xcb", "-reverse"},
         Request::Run,
         0,
         "",
         ""},
        {{"--version"}, Request::Version, 0, version, ""},
        {{"-v"}, Request::Version, 0, version, ""},
        {{"--help"}, Request::Help, 0, "Usage: wickerlane [options]\n", ""},
        {{"-h", "-display", ":1"}, Request::Help, 0, "Usage: ", ""},
        {{"--version", "--help"}, Request::Help, 0, "Usage: ", ""},
        {{"--verbose"},
         Request::Mistake,
         2,
         "",
         "wickerlane: unrecognized option '--verbose'\n" + tryHelp},
        {{"-x"}, Request::Mistake, 2, "", "wickerlane: unrecognized option '-x'\n" + tryHelp},
        {{"--help", "extra"},
         Request::Mistake,
         2,
         "",
         "wickerlane: unexpected argument 'extra'\n" + tryHelp},
        {{"-display"},
         Request::Mistake,
         2,
         "",
         "wickerlane: Missing value after '-display'.\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine commandLine(QStringList{"wickerlane"} + c.arguments);
        EXPECT_EQ(commandLine.request(), c.request);
        // Run has nothing to answer, so its status and texts in the table are not compared.
        if (c.request == Request::Run) {
            continue;
        }
        std::ostringstream out, err;
        EXPECT_EQ(commandLine.answer(out, err), c.status);
        EXPECT_TRUE(out.str().starts_with(c.out)) << out.str();
        // An empty expected text is a prefix of anything, so the check above passes whatever was
        // printed; this one catches unexpected output.
        EXPECT_EQ(c.out.empty(), out.str().empty()) << out.str();
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandLine, TheHelpNamesTheUpdateCheckAndHowToTurnItOff) {
    const std::string help = CommandLine::helpText().toStdString();
    EXPECT_NE(help.find("https://wickerlane.app/remote-config.json"), std::string::npos) << help;
    EXPECT_NE(help.find(R"("remoteConfigURL": "")"), std::string::npos) << help;
}

TEST(CommandLine, TheToolkitsDisplayAndPlatformAreKnownBeforeTheToolkitStarts) {
    const CommandLine named({"wickerlane", "-display", ":7", "-platform", "offscreen"});
    EXPECT_EQ(named.display(), ":7");
    EXPECT_EQ(named.platform(), "offscreen");
    const CommandLine plain({"wickerlane"});
    EXPECT_EQ(plain.display(), std::nullopt);
}

}  // namespace
}  // namespace wl::desktop::app
