/*
 * Checks the autostart entry that starts Wickerlane at login, both as text and as GLib sees it.
 * Each fixture test points an AutostartLoginItems at a directory inside its own temporary one,
 * registers a small script as the program, and then reads the entry back raw, through GKeyFile, or
 * by loading it as a desktop entry. One test goes on to launch the entry and compares the path the
 * script was started by. The quoting of Exec arguments is also tested by itself, since the key
 * file adds a second layer of escaping on top of it.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <memory>

#include "TempHome.h"
#include "platform/desktop/xdg/AutostartLoginItems.h"
#include "platform/desktop/xdg/DesktopExec.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A directory name with the characters that mean something to an Exec line or a key file. Not '%':
// the entry doubles it as the format requires, but GLib checks that the program exists before
// undoing that, so a GLib session would skip the entry whatever it held; the quoting table
// covers it.
constexpr char kAwkwardDir[] = "My Apps \"q\" 'a' $HOME \\b `c` ;|&<>*?#()~";

// The value comes back with the key file's own escapes undone, while the quoting inside Exec
// remains. The two bracketed markers let a comparison fail with a readable reason when the file
// does not parse or the key cannot be read.
std::string keyFileString(const fs::path& path, const char* key) {
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return "<unparseable>";
    }
    gchar* value = g_key_file_get_string(file.get(), "Desktop Entry", key, nullptr);
    std::string text = value ? value : "<absent>";
    g_free(value);
    return text;
}

// The execute permission matters: GLib refuses an entry whose program it cannot find as an
// executable.
fs::path makeExecutableScript(const fs::path& path, std::string_view body) {
    writeFile(path, body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(DesktopExec, QuotesEveryArgumentAsTheDesktopEntryFormatRequires) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    // Quotes are put round even a plain path. Inside them the double quote, dollar, backslash and
    // backtick take a backslash and the percent sign is doubled, while the other shell characters
    // stay as they are. The last row needs the x delimiter because its text contains a parenthesis
    // followed by a quote, which would end a plain raw string.
    const Case cases[] = {
        {"/usr/bin/wickerlane", R"("/usr/bin/wickerlane")"},
        {"/opt/My Apps/wickerlane", R"("/opt/My Apps/wickerlane")"},
        {R"(/a"b)", R"("/a\"b")"},
        {"/a$b", R"("/a\$b")"},
        {R"(/a\b)", R"("/a\\b")"},
        {"/a`b", R"("/a\`b")"},
        {"/a%b", R"("/a%%b")"},
        {"/a'b;c|d&e>f<g~h*i?j#k(l)", R"x("/a'b;c|d&e>f<g~h*i?j#k(l)")x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteExecArgument(c.argument), c.quoted);
    }
}

// The autostart directory is not created here, so a test that does not write an entry itself makes
// the registration create the directory too.
class AutostartTest : public ::testing::Test {
protected:
    fs::path autostartDir() const { return temp_.path() / "config" / "autostart"; }
    fs::path entry() const { return autostartDir() / "dev.wickerlane.Wickerlane.desktop"; }

    TempDir temp_;
};

TEST_F(AutostartTest, TheEntryStartsTheRealExecutableWhateverItsPathHolds) {
    const fs::path output = temp_.path() / "launched-as";
    // The script writes the path it was started by, with no newline added, to the file named in
    // WL_OUT, so the text can be compared exactly at the end.
    const fs::path executable = makeExecutableScript(
        temp_.path() / kAwkwardDir / "wickerlane", "#!/bin/sh\nprintf '%s' \"$0\" > \"$WL_OUT\"\n");
    // Registered through a symbolic link, as when started from a launcher's link.
    const fs::path link = temp_.path() / "link-to-wickerlane";
    fs::create_symlink(executable, link);

    AutostartLoginItems items(autostartDir(), link);
    ASSERT_EQ(items.registerMainApplication(), std::nullopt);
    EXPECT_EQ(fs::status(autostartDir()).permissions(), fs::perms::owner_all);
    // The directory name holds one backslash before the b. Quoting for Exec makes it two, and
    // escaping the key file's string value doubles those to four.
    EXPECT_NE(readFile(entry()).find(R"(\\\\b)"), std::string::npos)
        << "a literal backslash takes four in the file:\n"
        << readFile(entry());
    EXPECT_EQ(keyFileString(entry(), "Type"), "Application");
    EXPECT_EQ(keyFileString(entry(), "Name"), "Wickerlane");
    EXPECT_EQ(keyFileString(entry(), "X-GNOME-Autostart-enabled"), "true");

    // Launch the entry the way a desktop session does and see which program ran.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry().c_str());
    ASSERT_NE(info, nullptr) << "GLib refused the entry:\n" << readFile(entry());
    GAppLaunchContext* context = g_app_launch_context_new();
    g_app_launch_context_setenv(context, "WL_OUT", output.c_str());
    GPid pid = 0;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for the waitpid below, and the callback hands its
    // process id out through the data pointer.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, context, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid launchedPid, gpointer data) {
            *static_cast<GPid*>(data) = launchedPid;
        },
        &pid, &error);
    g_object_unref(context);
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    int status = 0;
    // Waiting comes before reading: the output file is complete once the script has exited.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The script's own path, not the symbolic link given to AutostartLoginItems: the entry holds
    // the resolved target.
    EXPECT_EQ(readFile(output), executable.string());
}

// A registration rewrites an entry that differs, and leaves one that is already right alone: it is
// made at every start, and each rewrite waits for the disk.
TEST_F(AutostartTest, EveryRegistrationRewritesAnEntryThatDiffers) {
    // X-Stale is a key that a registration does not write. Its absence afterwards shows that the
    // file is replaced as a whole and not merged with the old one.
    writeFile(entry(), "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/path\nX-Stale=1\n");
    const fs::path executable = makeExecutableScript(temp_.path() / "wickerlane", "#!/bin/sh\n");
    AutostartLoginItems items(autostartDir(), executable);
    ASSERT_EQ(items.registerMainApplication(), std::nullopt);
    EXPECT_EQ(keyFileString(entry(), "Exec"), "\"" + executable.string() + "\"");
    EXPECT_EQ(keyFileString(entry(), "Name"), "Wickerlane");
    EXPECT_EQ(keyFileString(entry(), "X-Stale"), "<absent>");

    struct stat written {};
    ASSERT_EQ(stat(entry().c_str(), &written), 0);
    ASSERT_EQ(items.registerMainApplication(), std::nullopt);
    struct stat again {};
    ASSERT_EQ(stat(entry().c_str(), &again), 0);
    // The same inode and modification time show that the second registration neither replaced the
    // file nor wrote into it.
    EXPECT_EQ(again.st_ino, written.st_ino);
    EXPECT_EQ(again.st_mtim.tv_nsec, written.st_mtim.tv_nsec);

    // The same text with other permissions is written again, private as always.
    fs::permissions(entry(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_EQ(items.registerMainApplication(), std::nullopt);
    ASSERT_EQ(stat(entry().c_str(), &again), 0);
    // A different inode means that a new file took the entry's place, rather than the old one
    // having its mode corrected. The mask below drops the file type bits from the mode before the
    // comparison.
    EXPECT_NE(again.st_ino, written.st_ino);
    EXPECT_EQ(again.st_mode & 07777, 0600u);
}

TEST_F(AutostartTest, FailuresAreDescribed) {
    const fs::path executable = makeExecutableScript(temp_.path() / "wickerlane", "#!/bin/sh\n");
    // A regular file where a parent directory should be makes the write fail with "Not a
    // directory" for any user, root included, which a permission bit would not do.
    writeFile(temp_.path() / "not-a-dir", "");
    const fs::path blockedDir = temp_.path() / "not-a-dir" / "autostart";
    AutostartLoginItems blocked(blockedDir, executable);
    EXPECT_EQ(blocked.registerMainApplication(),
              "Could not write " + (blockedDir / "dev.wickerlane.Wickerlane.desktop").string() +
                  ": Not a directory");
    EXPECT_FALSE(blocked.setLoginItemEnabled("dev.wickerlane.Wickerlane", true));

    // The program does not exist, so its path cannot be resolved. The registration fails at that
    // point and leaves no entry behind.
    AutostartLoginItems missing(autostartDir(), temp_.path() / "gone");
    const auto error = missing.registerMainApplication();
    ASSERT_TRUE(error);
    // Just the beginning is compared, as the rest of the message is left open here.
    EXPECT_TRUE(error->starts_with("Could not write " + entry().string() + ": could not resolve"))
        << *error;
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(AutostartTest, TheOlderMechanismWritesTheSameEntryForAnIdentifier) {
    const fs::path executable = makeExecutableScript(temp_.path() / "wickerlane", "#!/bin/sh\n");
    AutostartLoginItems items(autostartDir(), executable);
    ASSERT_TRUE(items.setLoginItemEnabled("dev.wickerlane.Wickerlane", true));
    EXPECT_EQ(keyFileString(entry(), "X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(keyFileString(entry(), "Hidden"), "<absent>");
    // Switching off keeps the file and sets both keys, so the entry itself records the choice that
    // the next call has to respect.
    ASSERT_TRUE(items.setLoginItemEnabled("dev.wickerlane.Wickerlane", false));
    EXPECT_EQ(keyFileString(entry(), "X-GNOME-Autostart-enabled"), "false");
    EXPECT_EQ(keyFileString(entry(), "Hidden"), "true");
    // Switched off, it stays off: enabling it is refused, as a registration is.
    EXPECT_FALSE(items.setLoginItemEnabled("dev.wickerlane.Wickerlane", true));
    EXPECT_EQ(keyFileString(entry(), "Hidden"), "true");

    // An identifier is a file name inside the autostart directory, never a path out of it.
    for (const char* id : {"", "../escape", "a/b", ".hidden"}) {
        EXPECT_FALSE(items.setLoginItemEnabled(id, true)) << id;
    }
    // This is where "../escape" would have landed, one level above the autostart directory.
    EXPECT_FALSE(fs::exists(autostartDir().parent_path() / "escape.desktop"));
}

TEST_F(AutostartTest, AnEntryTheUserSwitchedOffStaysOffAndRegistrationSaysWhy) {
    const fs::path executable = makeExecutableScript(temp_.path() / "wickerlane", "#!/bin/sh\n");
    AutostartLoginItems items(autostartDir(), executable);
    const char* switchOffs[] = {"Hidden=true", "X-GNOME-Autostart-enabled=false",
                                "X-MATE-Autostart-enabled=false", "X-KDE-Autostart-enabled=false",
                                "X-XFCE-Autostart-enabled=false"};
    for (const char* off : switchOffs) {
        SCOPED_TRACE(off);
        // The old Exec and the extra X-Delay key are there to be kept: a refused registration must
        // leave the file byte for byte as it was. The expected message names both the file and the
        // very line that switched it off.
        const std::string text = std::string(
                                     "[Desktop Entry]\nType=Application\nName=Wickerlane\n"
                                     "Exec=/old/wickerlane\nX-Delay=5\n") +
                                 off + "\n";
        writeFile(entry(), text);
        EXPECT_EQ(items.registerMainApplication(), "Launch at login is switched off in " +
                                                       entry().string() + " (" + off +
                                                       "); Wickerlane leaves it off");
        EXPECT_EQ(readFile(entry()), text);
    }

    // Switched on again by the user (or never switched off): written anew.
    for (const char* on : {"Hidden=false", "X-GNOME-Autostart-enabled=true", "Hidden=maybe"}) {
        SCOPED_TRACE(on);
        writeFile(entry(), std::string("[Desktop Entry]\nType=Application\n") + on + "\n");
        EXPECT_EQ(items.registerMainApplication(), std::nullopt);
        EXPECT_EQ(keyFileString(entry(), "Exec"), "\"" + executable.string() + "\"");
    }
}

TEST_F(AutostartTest, ASessionSkipsTheEntryOnceTheProgramIsGone) {
    const fs::path executable = makeExecutableScript(temp_.path() / "wickerlane", "#!/bin/sh\n");
    AutostartLoginItems items(autostartDir(), executable);
    ASSERT_EQ(items.registerMainApplication(), std::nullopt);
    EXPECT_EQ(keyFileString(entry(), "TryExec"), executable.string());
    // Loading alone is enough here, because GLib returns null for an entry whose TryExec program
    // is missing. Nothing is launched.
    const auto loads = [this] {
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry().c_str());
        if (info != nullptr) {
            g_object_unref(info);
        }
        return info != nullptr;
    };
    EXPECT_TRUE(loads());
    fs::remove(executable);
    EXPECT_FALSE(loads()) << "GLib would still start the entry";
}

}  // namespace
}  // namespace wl::desktop::xdg
