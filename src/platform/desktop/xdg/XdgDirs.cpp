/*
 * Works out the base directories from the environment at each call and caches nothing. The config
 * and data homes fall back on homeDirectory(), which falls back on the user database and at last
 * on "/". applicationDirs() joins the data home with the system's data directories.
 */
#include "platform/desktop/xdg/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace wl::desktop::xdg {
namespace {

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || *value != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path homeFromUserDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when it has no limit to name; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r() also returns 0 when the user has no entry, leaving `found` null. The strings of
    // `entry` lie in `buffer`, so the path is copied out before that goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

std::filesystem::path homeDirectory() {
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home;
    }
    return homeFromUserDatabase();
}

std::filesystem::path configHome() {
    if (auto dir = absoluteFromEnvironment("XDG_CONFIG_HOME")) {
        return *dir;
    }
    return homeDirectory() / ".config";
}

std::filesystem::path dataHome() {
    if (auto dir = absoluteFromEnvironment("XDG_DATA_HOME")) {
        return *dir;
    }
    return homeDirectory() / ".local" / "share";
}

std::vector<std::string> environmentList(const char* name) {
    std::vector<std::string> items;
    const char* value = std::getenv(name);
    std::string_view list = value != nullptr ? value : "";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        // "a::b" gives "a", "" and "b", but "a:" gives only "a", since the loop ends once nothing
        // is left.
        items.emplace_back(list.substr(0, colon));
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return items;
}

std::vector<std::filesystem::path> dataDirs() {
    std::vector<std::filesystem::path> dirs;
    for (const std::string& entry : environmentList("XDG_DATA_DIRS")) {
        if (!entry.empty() && entry.front() == '/') {
            dirs.emplace_back(entry);
        }
    }
    // Also the case when the variable is set but holds no absolute path.
    if (dirs.empty()) {
        dirs = {"/usr/local/share", "/usr/share"};
    }
    return dirs;
}

std::vector<std::filesystem::path> applicationDirs() {
    std::vector<std::filesystem::path> dirs{dataHome() / "applications"};
    for (const std::filesystem::path& dir : dataDirs()) {
        dirs.push_back(dir / "applications");
    }
    return dirs;
}

}  // namespace wl::desktop::xdg
