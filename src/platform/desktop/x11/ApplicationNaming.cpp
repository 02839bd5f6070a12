/*
 * Turns a process and its WM_CLASS strings into a name to show. The executable's file name comes
 * from /proc and is one of three hints handed to the caller's namer, whose answer wins over the
 * bare class. The deferred form keeps its own copies of the hints and runs the same lookup when
 * called.
 */
#include "platform/desktop/x11/ApplicationNaming.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>

namespace wl::desktop::x11 {

namespace {

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string executableOf(platform::Pid pid) {
    if (pid <= 0) {
        return {};
    }
    const std::string proc = "/proc/" + std::to_string(pid);
    std::array<char, 4096> target{};
    // readlink writes no terminator, so only the returned length bounds the path; a failure gives
    // -1 and falls through to the command line.
    const ssize_t length = ::readlink((proc + "/exe").c_str(), target.data(), target.size() - 1);
    if (length > 0) {
        std::string_view path(target.data(), static_cast<std::size_t>(length));
        constexpr std::string_view kDeleted = " (deleted)";
        // Linux adds this suffix once the running binary has been unlinked, as an upgrade does:
        // "/usr/bin/foo (deleted)" must still give "foo".
        if (path.ends_with(kDeleted)) {
            path.remove_suffix(kDeleted.size());
        }
        return std::string(baseName(path));
    }
    // Another user's process hides its exe link, but not its command line.
    std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
    std::string argv0;
    // Arguments are separated by NUL bytes, so this reads argv[0] alone; if the file cannot be
    // read, the result is empty.
    std::getline(cmdline, argv0, '\0');
    return std::string(baseName(argv0));
}

std::optional<std::string> applicationDisplayName(const ApplicationNamer& namer,
                                                  std::string_view wmInstance,
                                                  std::string_view wmClass,
                                                  std::string_view executable) {
    if (namer) {
        if (auto name = namer(wmInstance, wmClass, executable)) {
            return name;
        }
    }
    if (!wmClass.empty()) {
        return std::string(wmClass);
    }
    return std::nullopt;
}

DeferredName deferredDisplayName(ApplicationNamer namer, std::string wmInstance,
                                 std::string wmClass, std::string executable) {
    // Nothing is cached: each call asks the namer again, so a later call can find a name that an
    // earlier one missed.
    return [namer = std::move(namer), wmInstance = std::move(wmInstance),
            wmClass = std::move(wmClass), executable = std::move(executable)] {
        return applicationDisplayName(namer, wmInstance, wmClass, executable);
    };
}

}  // namespace wl::desktop::x11
