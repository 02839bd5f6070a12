// The installed applications as the desktop's launchers list them, checked against GIO's
// desktop-app-info, which those launchers use. GIO reads the data directories and the current
// desktops once per process, so this binary lays out one set of directories with every case in it
// before anything asks GIO, and every test reads that same set.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "TempHome.h"
#include "platform/desktop/xdg/DesktopEntries.h"
#include "platform/desktop/xdg/DesktopEntriesFolder.h"
#include "platform/desktop/xdg/DesktopEntriesReader.h"
#include "platform/desktop/xdg/InstalledApplications.h"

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

void makeProgram(const fs::path& path) {
    writeFile(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The session the whole binary runs in: a user directory and two system directories, on a desktop
// that calls itself XFCE.
class Session {
public:
    Session() {
        // GIO lists only entries whose program it finds.
        for (const char* program : {"dupper", "konsole", "zeta-bin", "the editor/editor"}) {
            makeProgram(bin() / program);
        }
        writeFile(user() / "org.example.Editor.desktop",
                  application("Editor", "Name[de]=Bearbeiter\nStartupWMClass=editor-main\nExec=\"" +
                                            (bin() / "the editor/editor").string() + "\" %F\n"));
        // A user's copy hides the system entry of the same id: hidden, or even broken.
        writeFile(user() / "hidden-app.desktop", application("Hidden Copy", "Hidden=true\n"));
        writeFile(user() / "broken.desktop", "this is not a key file\n");
        writeFile(system1() / "broken.desktop", application("Broken Elsewhere"));
        writeFile(system1() / "hidden-app.desktop", application("Should Not Show"));
        writeFile(system1() / "nodisplay.desktop", application("Helper", "NoDisplay=true\n"));
        writeFile(system1() / "link.desktop",
                  "[Desktop Entry]\nType=Link\nName=Website\nURL=https://example.org\n");
        writeFile(system1() / "kde" / "konsole.desktop",
                  application("Konsole", "Exec=konsole\nStartupWMClass=Zeta\n"));
        writeFile(system1() / "dup.desktop", application("First Dup", "Exec=dupper\n"));
        writeFile(system1() / "mate-only.desktop",
                  application("Screensaver Hack", "OnlyShowIn=MATE;\n"));
        writeFile(system1() / "xfce-only.desktop",
                  application("Xfce Settings", "OnlyShowIn=XFCE;\n"));
        writeFile(system1() / "not-xfce.desktop", application("Not For Xfce", "NotShowIn=XFCE;\n"));
        writeFile(system1() / "not-mate.desktop", application("Not For Mate", "NotShowIn=MATE;\n"));
        writeFile(system1() / "missing-tool.desktop",
                  application("Missing Tool", "Exec=dupper\nTryExec=/nonexistent/tool\n"));
        writeFile(system2() / "dup.desktop", application("Second Dup"));
        writeFile(system2() / "noname.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
        writeFile(system2() / "readme.txt", application("Not An Entry"));
        writeFile(system2() / "zeta.desktop",
                  application("Zeta", "Exec=zeta-bin --flag\nTryExec=sh\n"));
        // What the key-file format allows, each as the launchers read it.
        writeFile(
            system1() / "comments.desktop",
            "# A comment\n\n[Desktop Entry]\n# another\nType=Application\nName=Two\\sWords\n");
        writeFile(system1() / "action-first.desktop",
                  "[Desktop Action new]\nName=New\n\n[Desktop Entry]\nType=Application\n"
                  "Name=Action First\n");
        writeFile(system2() / "kde" / "games" / "deep.desktop", application("Deep"));
        writeFile(system2() / "exec-missing.desktop",
                  application("Nowhere", "Exec=no-such-program\n"));
        writeFile(system2() / "exec-broken.desktop",
                  application("Broken Exec", "Exec=\"unterminated\n"));
        writeFile(system2() / "nodisplay-one.desktop",
                  application("No Display One", "NoDisplay=1\n"));
        writeFile(system2() / "unnamed.desktop", "[Desktop Entry]\nType=Application\n");
    }

    fs::path bin() const { return temp_.path() / "bin"; }
    fs::path user() const { return temp_.path() / "home" / "applications"; }
    fs::path system1() const { return temp_.path() / "sys1" / "applications"; }
    fs::path system2() const { return temp_.path() / "sys2" / "applications"; }

private:
    TempDir temp_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", (temp_.path() / "home").string()};
    ScopedEnv dataDirs_{"XDG_DATA_DIRS",
                        (temp_.path() / "sys1").string() + ":" + (temp_.path() / "sys2").string()};
    ScopedEnv desktops_{"XDG_CURRENT_DESKTOP", "X-Wickerlane-Test:XFCE"};
    ScopedEnv path_{"PATH", bin().string() + ":/usr/bin:/bin"};
    ScopedEnv language_{"LANGUAGE", "en"};
};

Session* session = nullptr;

std::vector<std::pair<std::string, std::string>> idsAndNames(const DesktopEntries& loaded) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const DesktopEntry& entry : loaded.entries()) {
        result.emplace_back(entry.id, entry.name);
    }
    return result;
}

// Runs the main context (where GIO reports changes) until `done` holds or ten seconds pass.
bool runMainContextUntil(const std::function<bool()>& done) {
    bool timedOut = false;
    const auto onTimeout = [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    };
    const guint timeout = g_timeout_add_seconds(10, onTimeout, &timedOut);
    while (!done() && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!timedOut) {
        g_source_remove(timeout);
    }
    return done();
}

TEST(DesktopEntries, ListsWhatShouldShowOnThisDesktopFirstIdWinning) {
    const DesktopEntries loaded = DesktopEntries::loadFromEnvironment();
    EXPECT_EQ(idsAndNames(loaded), (std::vector<std::pair<std::string, std::string>>{
                                       {"comments", "Two Words"},
                                       {"dup", "First Dup"},
                                       {"kde-games-deep", "Deep"},
                                       {"kde-konsole", "Konsole"},
                                       {"not-mate", "Not For Mate"},
                                       {"org.example.Editor", "Editor"},
                                       {"xfce-only", "Xfce Settings"},
                                       {"zeta", "Zeta"},
                                   }));
    const DesktopEntry* editor = loaded.entryNamed("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->executable, "editor");
    EXPECT_EQ(editor->startupWMClass, "editor-main");
    EXPECT_EQ(loaded.entryNamed("Zeta")->executable, "zeta-bin");
    EXPECT_EQ(loaded.entryNamed("Helper"), nullptr);
}

TEST(DesktopEntries, NamesFollowTheLocale) {
    ScopedEnv german("LANGUAGE", "de");
    EXPECT_NE(DesktopEntries::loadFromEnvironment().entryNamed("Bearbeiter"), nullptr);
}

// What GIO's desktop-app-info lists for the same session, the entries in id order. GIO shows an
// entry without a Name as "Unnamed"; such an entry is broken, and Wickerlane leaves it out.
std::vector<std::vector<std::string>> asGioListsThem() {
    std::vector<std::vector<std::string>> result;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item != nullptr; item = item->next) {
        auto* info = G_DESKTOP_APP_INFO(item->data);
        if (!g_app_info_should_show(G_APP_INFO(info)) ||
            !g_desktop_app_info_has_key(info, "Name")) {
            continue;
        }
        const auto text = [](gchar* value) {
            std::string copy = value != nullptr ? value : "";
            g_free(value);
            return copy;
        };
        std::string id = g_app_info_get_id(G_APP_INFO(info));
        id.resize(id.size() - std::string_view(".desktop").size());
        std::string executable;
        gchar** argv = nullptr;
        const std::string exec = text(g_desktop_app_info_get_string(info, "Exec"));
        if (!exec.empty() && g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) {
            executable = fs::path(argv[0]).filename().string();
            g_strfreev(argv);
        }
        const char* wmClass = g_desktop_app_info_get_startup_wm_class(info);
        result.push_back({id, g_app_info_get_name(G_APP_INFO(info)),
                          text(g_desktop_app_info_get_string(info, "Icon")),
                          wmClass != nullptr ? wmClass : "", executable});
    }
    g_list_free_full(all, g_object_unref);
    std::sort(result.begin(), result.end());
    return result;
}

TEST(DesktopEntries, ListsWhatGiosDesktopAppInfoLists) {
    const DesktopEntries loaded = DesktopEntries::loadFromEnvironment();
    std::vector<std::vector<std::string>> listed;
    for (const DesktopEntry& entry : loaded.entries()) {
        listed.push_back({std::string(entry.id), std::string(entry.name), std::string(entry.icon),
                          std::string(entry.startupWMClass), std::string(entry.executable)});
    }
    EXPECT_EQ(listed, asGioListsThem());
}

TEST(DesktopEntries, NamesRunningApplications) {
    const DesktopEntries loaded = DesktopEntries::loadFromEnvironment();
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
        {"mate-only", "Mate-only", "", std::nullopt},
        {"missing-tool", "Missing-tool", "", std::nullopt},
        {"hidden-app", "hidden-app", "", std::nullopt},
        {"", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + "/" + c.wmClass + "/" + c.executable);
        EXPECT_EQ(loaded.applicationName(c.instance, c.wmClass, c.executable), c.name);
    }
}

// The main thread's queue as the product has it: work queued from any thread runs in a later turn
// of the main context.
void toMainContext(std::function<void()> work) {
    auto* queued = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        queued, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

const std::vector<std::string> kAllApps = {"Two Words.app",     "First Dup.app",    "Deep.app",
                                           "Konsole.app",       "Not For Mate.app", "Editor.app",
                                           "Xfce Settings.app", "Zeta.app"};

TEST(DesktopEntries, TheFolderListsOneAppPerEntry) {
    InstalledApplications installed(toMainContext);
    DesktopEntriesFolder folder(installed);
    ASSERT_TRUE(
        runMainContextUntil([&installed] { return !installed.current()->entries().empty(); }));
    EXPECT_EQ(folder.applicationsFolderPath(), session->user().string());
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), kAllApps);

    // Not one applications directory: a failure, as a missing folder is.
    TempDir nowhere;
    ScopedEnv dataHome("XDG_DATA_HOME", (nowhere.path() / "home").string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", (nowhere.path() / "sys").string());
    InstalledApplications none(toMainContext);
    EXPECT_EQ(DesktopEntriesFolder(none).contentsOfApplicationsFolder(), std::nullopt);
}

// The folder is listed at once, whatever the read has got to, and says when its listing is out of
// date: a menu built while the entries were still being read is built again.
TEST(DesktopEntries, AListingBeforeTheFirstReadIsFollowedByAChange) {
    InstalledApplications installed(toMainContext);
    DesktopEntriesFolder folder(installed);
    int changes = 0;
    const auto subscription = folder.observeChanges([&changes] { ++changes; });
    const auto early = folder.contentsOfApplicationsFolder();
    ASSERT_TRUE(early.has_value());
    bool read = false;
    const auto reads = installed.observeReads([&read] { read = true; });
    ASSERT_TRUE(runMainContextUntil([&read] { return read; }));
    // Either the read had finished before the listing, which then gave everything, or it came
    // after and the change was reported; never an incomplete listing left standing.
    EXPECT_EQ(changes, *early == kAllApps ? 0 : 1);
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), kAllApps);
}

TEST(DesktopEntries, AnEntryChangedInPlaceIsReadAgain) {
    InstalledApplications installed(toMainContext);
    DesktopEntriesFolder folder(installed);
    ASSERT_NE(installed.firstRead()->entryNamed("Zeta"), nullptr);
    folder.contentsOfApplicationsFolder();
    int changes = 0;
    const auto subscription = folder.observeChanges([&changes] { ++changes; });
    // Rewritten in place: the directory itself does not change, only the watch on it sees it.
    const fs::path zeta = session->system2() / "zeta.desktop";
    writeFile(zeta, application("Zeta Renamed", "Exec=zeta-bin\nIcon=zeta-new\n"));
    EXPECT_TRUE(runMainContextUntil(
        [&installed] { return installed.current()->entryNamed("Zeta Renamed") != nullptr; }));
    EXPECT_TRUE(runMainContextUntil([&changes] { return changes >= 1; }));
    // Everything asked after the read answers from the new entry, nothing from the old one.
    EXPECT_EQ(installed.iconKeyOf("Zeta Renamed"), "zeta-new");
    EXPECT_EQ(installed.iconKeyOf("Zeta"), std::nullopt);
    EXPECT_EQ(installed.applicationName("unknown", "Unknown", "zeta-bin"), "Zeta Renamed");
    auto renamed = kAllApps;
    renamed.back() = "Zeta Renamed.app";
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), renamed);

    // Under a name another entry has, the first entry in id order is the one shown.
    writeFile(zeta, application("Editor", "Exec=zeta-bin\nIcon=zeta-new\n"));
    EXPECT_TRUE(runMainContextUntil(
        [&installed] { return installed.current()->entryNamed("Zeta Renamed") == nullptr; }));
    ASSERT_NE(installed.current()->entryNamed("Editor"), nullptr);
    EXPECT_EQ(installed.current()->entryNamed("Editor")->id, "org.example.Editor");
    EXPECT_EQ(installed.iconKeyOf("Editor"), std::nullopt);

    writeFile(zeta, application("Zeta", "Exec=zeta-bin --flag\nTryExec=sh\n"));
    EXPECT_TRUE(runMainContextUntil(
        [&installed] { return installed.current()->entryNamed("Zeta") != nullptr; }));
}

// A user who had no applications directory of their own makes one with an entry in it: the entry
// is listed without anything asking for a read.
TEST(DesktopEntries, ADirectoryMadeAfterTheStartIsFollowed) {
    TempDir temp;
    ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() / "home").string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", (temp.path() / "sys").string());
    InstalledApplications installed(toMainContext);
    ASSERT_TRUE(installed.firstRead()->entries().empty());
    writeFile(temp.path() / "home" / "applications" / "late.desktop", application("Late"));
    EXPECT_TRUE(runMainContextUntil(
        [&installed] { return installed.current()->entryNamed("Late") != nullptr; }));
}

// While the main thread prepares for a read, the listing keeps what it had (a menu built meanwhile
// shows what it showed before) and says nothing; a running application is already named from the
// read. An entry changed during the preparation is not lost: the newer read is prepared for and
// handed over, and the older one's preparation, ending late, hands over nothing.
TEST(DesktopEntries, AReadIsListedOnlyOnceItIsPreparedForAndANewerOneTakesItsPlace) {
    struct Preparation {
        bool renamed = false;  // whether the read has the renamed entry
        std::function<void()> ready;
    };
    std::vector<Preparation> preparations;
    InstalledApplications installed(
        toMainContext, [&preparations](const DesktopEntries& read, std::function<void()> ready) {
            preparations.push_back({read.entryNamed("Zeta Renamed") != nullptr, std::move(ready)});
        });
    DesktopEntriesFolder folder(installed);
    int changes = 0;
    const auto subscription = folder.observeChanges([&changes] { ++changes; });
    ASSERT_EQ(folder.contentsOfApplicationsFolder(), std::vector<std::string>{});
    ASSERT_TRUE(runMainContextUntil([&preparations] { return !preparations.empty(); }));
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), std::vector<std::string>{});
    EXPECT_EQ(installed.applicationName("unknown", "Unknown", "zeta-bin"), "Zeta");

    const fs::path zeta = session->system2() / "zeta.desktop";
    writeFile(zeta, application("Zeta Renamed", "Exec=zeta-bin\n"));
    ASSERT_TRUE(runMainContextUntil([&preparations] { return preparations.back().renamed; }));
    for (std::size_t older = 0; older + 1 < preparations.size(); ++older) {
        preparations[older].ready();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), std::vector<std::string>{});
    preparations.back().ready();
    EXPECT_EQ(changes, 1);
    auto renamed = kAllApps;
    renamed.back() = "Zeta Renamed.app";
    EXPECT_EQ(folder.contentsOfApplicationsFolder(), renamed);

    writeFile(zeta, application("Zeta", "Exec=zeta-bin --flag\nTryExec=sh\n"));
    ASSERT_TRUE(runMainContextUntil([&preparations] { return !preparations.back().renamed; }));
}

// A change made while a read runs may be missed by that read: a read asked for meanwhile always
// follows it, and any number of asks during one read give one more read, not one each.
TEST(DesktopEntriesReader, AReadAskedForDuringAReadFollowsIt) {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int landed = 0;
    bool release = false;
    DesktopEntriesReader reader(
        [&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            return DesktopEntries();
        },
        [&](std::shared_ptr<const DesktopEntries>) {
            std::lock_guard lock(mutex);
            ++landed;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started == 1; });
    lock.unlock();
    reader.readAgain();
    reader.readAgain();
    lock.lock();
    release = true;
    changed.notify_all();
    changed.wait(lock, [&] { return landed == 2; });
    EXPECT_EQ(started, 2);
    lock.unlock();
    // Idle again: a later ask gets a read of its own.
    reader.readAgain();
    lock.lock();
    changed.wait(lock, [&] { return landed == 3; });
    EXPECT_EQ(started, 3);
}

}  // namespace
}  // namespace wl::desktop::xdg

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wl::desktop::xdg::Session session;
    wl::desktop::xdg::session = &session;
    return RUN_ALL_TESTS();
}
