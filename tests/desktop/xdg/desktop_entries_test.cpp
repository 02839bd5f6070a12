#include <gtest/gtest.h>

#include "TempHome.h"
#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFile;

std::string application(std::string_view name, std::string_view extra = "") {
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\n" +
           std::string(extra);
}

// A user directory and two system directories, each case of visibility and precedence once.
class DesktopEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(user() / "org.example.Editor.desktop",
                  application("Editor",
                              "Name[de]=Bearbeiter\nStartupWMClass=editor-main\n"
                              "Exec=\"/opt/the editor/bin/editor\" %F\n"));
        // The user's hidden copy hides the system entry of the same id.
        writeFile(user() / "hidden-app.desktop", application("Hidden Copy", "Hidden=true\n"));
        // The user's broken copy is as if absent: the system entry shows.
        writeFile(user() / "broken.desktop", "this is not a key file\n");
        writeFile(system1() / "broken.desktop", application("Repaired"));
        writeFile(system1() / "hidden-app.desktop", application("Should Not Show"));
        writeFile(system1() / "nodisplay.desktop", application("Helper", "NoDisplay=true\n"));
        writeFile(system1() / "link.desktop",
                  "[Desktop Entry]\nType=Link\nName=Website\nURL=https://example.org\n");
        writeFile(system1() / "kde" / "konsole.desktop",
                  application("Konsole", "Exec=konsole\nStartupWMClass=Zeta\n"));
        writeFile(system1() / "dup.desktop", application("First Dup", "Exec=dupper\n"));
        writeFile(system2() / "dup.desktop", application("Second Dup"));
        writeFile(system2() / "noname.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
        writeFile(system2() / "readme.txt", application("Not An Entry"));
        writeFile(system2() / "zeta.desktop",
                  application("Zeta", "Exec=zeta-bin --flag\nTryExec=zeta-try\n"));
    }

    fs::path user() const { return temp_.path() / "home" / "applications"; }
    fs::path system1() const { return temp_.path() / "sys1" / "applications"; }
    fs::path system2() const { return temp_.path() / "sys2" / "applications"; }
    std::vector<fs::path> dirs() const { return {user(), system1(), system2()}; }

    TempDir temp_;
    ScopedEnv language_{"LANGUAGE", "en"};
};

TEST_F(DesktopEntriesTest, ListsVisibleApplicationsFirstIdWinning) {
    const DesktopEntries loaded = DesktopEntries::loadFrom(dirs());
    std::vector<std::pair<std::string, std::string>> idsAndNames;
    for (const DesktopEntry& entry : loaded.entries()) {
        idsAndNames.emplace_back(entry.id, entry.name);
    }
    EXPECT_EQ(idsAndNames, (std::vector<std::pair<std::string, std::string>>{
                               {"org.example.Editor", "Editor"},
                               {"broken", "Repaired"},
                               {"dup", "First Dup"},
                               {"kde-konsole", "Konsole"},
                               {"zeta", "Zeta"},
                           }));
    const DesktopEntry* editor = loaded.entryNamed("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->executable, "editor");
    EXPECT_EQ(editor->file, user() / "org.example.Editor.desktop");
    EXPECT_EQ(loaded.entryNamed("Zeta")->executable, "zeta-bin");
    EXPECT_EQ(loaded.entryNamed("Helper"), nullptr);
}

TEST_F(DesktopEntriesTest, NamesFollowTheLocale) {
    ScopedEnv german("LANGUAGE", "de");
    const DesktopEntries loaded = DesktopEntries::loadFrom(dirs());
    ASSERT_FALSE(loaded.entries().empty());
    EXPECT_EQ(loaded.entries().front().name, "Bearbeiter");
}

TEST_F(DesktopEntriesTest, NamesRunningApplications) {
    const DesktopEntries loaded = DesktopEntries::loadFrom(dirs());
    struct Case {
        const char* instance;
        const char* wmClass;
        const char* executable;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"editor-main", "Whatever", "", "Editor"},   // StartupWMClass against the instance
        {"x", "editor-main", "", "Editor"},          // and against the class
        {"zeta", "Zeta", "zeta-bin", "Konsole"},     // StartupWMClass before the id
        {"editor", "Editor", "", "Editor"},          // last component of the id, any case
        {"DUP", "", "", "First Dup"},                // whole id, any case
        {"konsole", "konsole", "", std::nullopt},    // "kde-konsole" is not "konsole"
        {"unknown", "Unknown", "zeta-bin", "Zeta"},  // executable of Exec
        {"unknown", "Unknown", "editor", "Editor"},  // from a quoted Exec path
        {"unknown", "Unknown", "zeta-try", std::nullopt},
        {"hidden-app", "hidden-app", "", std::nullopt},
        {"", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + "/" + c.wmClass + "/" + c.executable);
        EXPECT_EQ(loaded.applicationName(c.instance, c.wmClass, c.executable), c.name);
    }
}

TEST_F(DesktopEntriesTest, TheFolderListsOneAppPerEntryFromTheEnvironment) {
    ScopedEnv dataHome("XDG_DATA_HOME", (temp_.path() / "home").string());
    ScopedEnv dataDirs("XDG_DATA_DIRS",
                       (temp_.path() / "sys1").string() + ":" + (temp_.path() / "sys2").string());
    DesktopEntriesFolder folder = DesktopEntriesFolder::fromEnvironment();
    EXPECT_EQ(folder.applicationsFolderPath(), user().string());
    EXPECT_EQ(folder.contentsOfApplicationsFolder(),
              (std::vector<std::string>{"Editor.app", "Repaired.app", "First Dup.app",
                                        "Konsole.app", "Zeta.app"}));
    EXPECT_EQ(DesktopEntries::loadFromEnvironment().entries().size(), 5u);

    // Read afresh at every call.
    fs::remove(system2() / "zeta.desktop");
    EXPECT_EQ(folder.contentsOfApplicationsFolder()->size(), 4u);

    // No applications directory at all is a failure; an empty one is an empty listing.
    DesktopEntriesFolder nowhere({temp_.path() / "none" / "applications"});
    EXPECT_EQ(nowhere.contentsOfApplicationsFolder(), std::nullopt);
    fs::create_directories(temp_.path() / "empty" / "applications");
    DesktopEntriesFolder empty({temp_.path() / "none", temp_.path() / "empty" / "applications"});
    EXPECT_EQ(empty.contentsOfApplicationsFolder(), std::vector<std::string>{});
}

}  // namespace
}  // namespace wl::desktop::xdg
