// What the watch on the applications directories reports. The kernel queues an inotify event when
// the call that caused it returns, so each step is followed by a look that waits for nothing.
#include "platform/desktop/xdg/ApplicationDirsWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempHome.h"

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

const std::string kEntry = "[Desktop Entry]\nType=Application\nName=Entry\n";

struct Step {
    const char* what;
    std::function<void(const fs::path& user, const fs::path& system)> act;
    bool reported;
};

// The user's directory does not exist yet; the system's does, with a folder of entries in it.
// The watch is made again after each step, as the reader does before each read.
TEST(ApplicationDirsWatch, ReportsWhatMayChangeAnEntryAndNothingElse) {
    TempDir temp;
    const fs::path user = temp.path() / "home" / ".local" / "share" / "applications";
    const fs::path system = temp.path() / "usr" / "share" / "applications";
    fs::create_directories(temp.path() / "home");
    writeFile(system / "kde" / "konsole.desktop", kEntry);
    writeFile(system / "mimeinfo.cache", "[MIME Cache]\n");

    const std::vector<Step> steps = {
        {"an entry written", [](auto, auto& s) { writeFile(s / "a.desktop", kEntry); }, true},
        {"an entry written again", [](auto, auto& s) { writeFile(s / "a.desktop", kEntry); }, true},
        {"another file written", [](auto, auto& s) { writeFile(s / "mimeinfo.cache", "x"); },
         false},
        {"an entry in a folder below",
         [](auto, auto& s) { writeFile(s / "kde" / "kate.desktop", kEntry); }, true},
        {"a folder made", [](auto, auto& s) { fs::create_directory(s / "games"); }, true},
        {"an entry in the new folder",
         [](auto, auto& s) { writeFile(s / "games" / "chess.desktop", kEntry); }, true},
        {"an entry renamed", [](auto, auto& s) { fs::rename(s / "a.desktop", s / "b.desktop"); },
         true},
        {"an entry removed", [](auto, auto& s) { fs::remove(s / "b.desktop"); }, true},
        {"something else made beside the way to the user's directory",
         [](auto& u, auto) {
             fs::create_directory(u.parent_path().parent_path().parent_path() / "x");
         },
         false},
        {"the next folder on the way made",
         [](auto& u, auto) { fs::create_directory(u.parent_path().parent_path()); }, true},
        {"something else made in it",
         [](auto& u, auto) { fs::create_directory(u.parent_path().parent_path() / "state"); },
         false},
        {"the user's directory made at last", [](auto& u, auto) { fs::create_directories(u); },
         true},
        {"an entry in it", [](auto& u, auto) { writeFile(u / "mine.desktop", kEntry); }, true},
        {"the system's directory removed", [](auto, auto& s) { fs::remove_all(s); }, true},
    };
    ApplicationDirsWatch watch;
    ASSERT_GE(watch.descriptor(), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        watch.watch({user, system});
        EXPECT_FALSE(watch.takeChanges());
        step.act(user, system);
        EXPECT_EQ(watch.takeChanges(), step.reported);
    }
}

}  // namespace
}  // namespace wl::desktop::xdg
