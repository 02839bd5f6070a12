/*
 * Exercises a settings store kept in one JSON file, and the environment variables that decide
 * where that file and the application directories are. Most tests work on a real file in a
 * temporary directory: they write, edit or block it behind the store's back, then compare the
 * getters' answers, the content on disk and the lines sent to the output. Together they pin down
 * that a setter merges into what the file holds at that moment, and that content the store cannot
 * use is kept and reported. The last file test kills a writing process to show that the settings
 * stay readable.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "TempHome.h"
#include "platform/desktop/xdg/JsonDefaults.h"
#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::readFile;
using testing::RecordingOutput;
using testing::TempDir;
using testing::writeFile;

// Googletest builds a new fixture for each test, so each starts with its own directory and no
// lines recorded. The settings file and its parent directories do not exist until a test or a
// setter makes them.
class JsonDefaultsTest : public ::testing::Test {
protected:
    fs::path file() const { return temp_.path() / "config" / "wickerlane" / "defaults.json"; }
    // The iteration order of a directory is unspecified, so callers must sort before comparing.
    // The parent directory has to exist, or the iterator throws.
    std::vector<fs::path> corruptCopies() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(file().parent_path())) {
            if (entry.path().filename().string().starts_with("defaults.json.corrupt-")) {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }

    TempDir temp_;
    RecordingOutput output_;
};

TEST_F(JsonDefaultsTest, RoundTripKeepsEveryOtherKeyAndCreatesPrivateFiles) {
    {
        JsonDefaults defaults(file(), output_);
        EXPECT_FALSE(defaults.boolForKey("isEnabled"));
        EXPECT_FALSE(defaults.stringArrayForKey("blacklistedApps"));
        defaults.setBool("isEnabled", true);
    }
    EXPECT_EQ(fs::status(file().parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // The user adds read-only settings and a key of their own while the application runs.
    json edited = json::parse(readFile(file()));
    edited["remoteConfigURL"] = "https://example.org/config.json";
    edited["closeButtonSide"] = "left";
    edited["note"] = {{"kept", true}};
    writeFile(file(), edited.dump());

    // Each setter has to carry over the keys added by hand above. Writing only its own key would
    // drop remoteConfigURL and note.
    JsonDefaults defaults(file(), output_);
    defaults.setStringArray("blacklistedApps", {"Files", "Text Editor"});
    defaults.setBool("isEnabled", false);

    // A fresh object has to answer from the file, so these checks cover what was stored, not what
    // the writer still holds in memory.
    JsonDefaults reread(file(), output_);
    EXPECT_FALSE(reread.boolForKey("isEnabled"));
    EXPECT_EQ(reread.stringArrayForKey("blacklistedApps"),
              (std::vector<std::string>{"Files", "Text Editor"}));
    EXPECT_EQ(reread.stringForKey("remoteConfigURL"), "https://example.org/config.json");
    EXPECT_EQ(reread.stringForKey("closeButtonSide"), "left");
    EXPECT_EQ(json::parse(readFile(file()))["note"], (json{{"kept", true}}));
    EXPECT_TRUE(output_.lines.empty());
}

TEST_F(JsonDefaultsTest, MistypedValuesReadAsAbsent) {
    struct Case {
        json stored;
        bool asBool;
        std::optional<std::vector<std::string>> asStrings;
        std::optional<std::string> asString;
    };
    // No value is converted: the string "true" and the number 1 both read as false. One element
    // that is not a string makes the whole list absent, while an empty array is a present, empty
    // list.
    const Case cases[] = {
        {true, true, std::nullopt, std::nullopt},
        {false, false, std::nullopt, std::nullopt},
        {"true", false, std::nullopt, "true"},
        {1, false, std::nullopt, std::nullopt},
        {nullptr, false, std::nullopt, std::nullopt},
        {json::array({"a", "b"}), false, std::vector<std::string>{"a", "b"}, std::nullopt},
        {json::array(), false, std::vector<std::string>{}, std::nullopt},
        {json::array({"a", 1}), false, std::nullopt, std::nullopt},
        {json::array({"a", json::array({"b"})}), false, std::nullopt, std::nullopt},
        {json::object({{"a", "b"}}), false, std::nullopt, std::nullopt},
    };
    // One object serves every case while the file changes beneath it, so a getter answering from
    // an earlier read would fail at the second case.
    JsonDefaults defaults(file(), output_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        writeFile(file(), json{{"key", c.stored}}.dump());
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults.stringArrayForKey("key"), c.asStrings);
        EXPECT_EQ(defaults.stringForKey("key"), c.asString);
    }
    EXPECT_TRUE(output_.lines.empty());
}

TEST_F(JsonDefaultsTest, AnUnparseableFileIsMovedAsideWithOneLineNeverOverwritten) {
    JsonDefaults defaults(file(), output_);
    // The array and the object are never closed, so parsing fails although isEnabled can be seen
    // in the text.
    const std::string firstBroken = R"({"isEnabled": true, "blacklistedApps": ["Files")";
    writeFile(file(), firstBroken);
    EXPECT_FALSE(defaults.boolForKey("isEnabled"));
    ASSERT_EQ(output_.lines.size(), 1u);
    EXPECT_TRUE(
        output_.lines[0].starts_with("Settings file " + file().string() + " could not be parsed ("))
        << output_.lines[0];
    EXPECT_NE(output_.lines[0].find("moved it to " + file().string() + ".corrupt-"),
              std::string::npos)
        << output_.lines[0];
    EXPECT_FALSE(fs::exists(file()));

    defaults.setBool("isEnabled", true);
    EXPECT_EQ(json::parse(readFile(file())), (json{{"isEnabled", true}}));

    // A second bad file, within the same second or not, must not replace the first copy.
    writeFile(file(), "[\"valid JSON, but not an object\"]");
    // This time a setter meets the bad file first. An array at the top level is treated like a
    // parse failure: moved aside, one more line, and the setting written to a new file.
    defaults.setBool("isEnabled", false);
    EXPECT_EQ(output_.lines.size(), 2u);
    std::vector<std::string> kept;
    for (const fs::path& copy : corruptCopies()) {
        kept.push_back(readFile(copy));
    }
    // In byte order '[' comes before '{', so the array copy is expected first.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"[\"valid JSON, but not an object\"]", firstBroken}));
    EXPECT_EQ(json::parse(readFile(file())), (json{{"isEnabled", false}}));
}

TEST_F(JsonDefaultsTest, WritesThatChangeNothingLeaveTheFileAlone) {
    JsonDefaults defaults(file(), output_);
    defaults.setBool("isEnabled", true);
    defaults.setStringArray("blacklistedApps", {"Files"});
    struct stat before {};
    ASSERT_EQ(stat(file().c_str(), &before), 0);

    defaults.setBool("isEnabled", true);
    defaults.setStringArray("blacklistedApps", {"Files"});
    struct stat after {};
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // The inode would show a file replaced by a new one, the modification time a rewrite in place;
    // both must stay as they were.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    defaults.setStringArray("blacklistedApps", {"Files", "Terminal"});
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // A real change does give a new inode, which also proves that the comparison above can notice
    // a write.
    EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(JsonDefaultsTest, FailuresAreReportedAndReplaceNothing) {
    // A settings path that is a directory cannot be read, so it is never replaced.
    fs::create_directories(file());
    JsonDefaults unreadable(file(), output_);
    EXPECT_FALSE(unreadable.boolForKey("isEnabled"));
    unreadable.setBool("isEnabled", true);
    // One line after both calls, and it is about saving: the failed read answered false silently.
    ASSERT_EQ(output_.lines.size(), 1u);
    EXPECT_EQ(output_.lines[0],
              "Not saving settings to " + file().string() + ": could not read it (Is a directory)");
    EXPECT_TRUE(fs::is_directory(file()));

    // A missing directory that cannot be created.
    writeFile(temp_.path() / "plain-file", "");
    // A regular file stands where a directory is needed, so creating the path below it fails.
    const fs::path blocked = temp_.path() / "plain-file" / "wickerlane" / "defaults.json";
    JsonDefaults unwritable(blocked, output_);
    unwritable.setBool("isEnabled", true);
    ASSERT_EQ(output_.lines.size(), 2u);
    EXPECT_EQ(output_.lines[1], "Could not write " + blocked.string() + ": Not a directory");
}

class NullOutput final : public platform::Output {
public:
    void writeLine(std::string_view) override {}
};

// The child writes in a loop and tells the parent through a pipe once it is under way; the parent
// kills it at that point, wherever in a write it happens to be.
TEST_F(JsonDefaultsTest, KillingAWriterAtAnyMomentLeavesAParseableFile) {
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            NullOutput quiet;
            JsonDefaults defaults(file(), quiet);
            // The loop never ends by itself. List lengths run from 1 to 40, so successive writes
            // differ in size, and the signal goes out after write 3 to 7 depending on the round,
            // with writing continuing until the kill.
            for (int write = 0;; ++write) {
                std::vector<std::string> names(static_cast<std::size_t>(write % 40 + 1),
                                               "Application number " + std::to_string(write));
                defaults.setStringArray("blacklistedApps", names);
                defaults.setBool("isEnabled", write % 2 == 0);
                if (write == 3 + round % 5) {
                    const char signal = 'w';
                    if (::write(ready[1], &signal, 1) != 1) {
                        // Unlike exit, _exit skips the exit handlers and buffered output the child
                        // inherited from the test process.
                        _exit(1);
                    }
                }
            }
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        RecordingOutput output;
        JsonDefaults survivor(file(), output);
        // At least four lists were stored before the signal, so a missing list would mean lost
        // data. An empty output means that nothing had to be moved aside.
        EXPECT_TRUE(survivor.stringArrayForKey("blacklistedApps"));
        EXPECT_TRUE(output.lines.empty()) << output.lines.front();
    }
}

TEST(XdgDirs, FollowTheEnvironmentAndIgnoreRelativePaths) {
    testing::ScopedEnv home("HOME", "/home/someone");
    {
        testing::ScopedEnv config("XDG_CONFIG_HOME", "/tmp/config");
        testing::ScopedEnv data("XDG_DATA_HOME", "relative/data");
        // The relative and the empty part are dropped and the trailing slash leaves no trace, so
        // two of the four parts remain. They follow the user's directory, which falls back to the
        // one under HOME because XDG_DATA_HOME is relative.
        testing::ScopedEnv dirs("XDG_DATA_DIRS", "/opt/share:relative::/usr/share/");
        EXPECT_EQ(JsonDefaults::defaultFilePath(), "/tmp/config/wickerlane/defaults.json");
        EXPECT_EQ(applicationDirs(),
                  (std::vector<fs::path>{"/home/someone/.local/share/applications",
                                         "/opt/share/applications", "/usr/share/applications"}));
    }
    // An empty variable counts as unset, so the path falls back to .config under HOME.
    testing::ScopedEnv config("XDG_CONFIG_HOME", "");
    testing::ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(JsonDefaults::defaultFilePath(), "/home/someone/.config/wickerlane/defaults.json");
    EXPECT_EQ(dataDirs(), (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
}

}  // namespace
}  // namespace wl::desktop::xdg
