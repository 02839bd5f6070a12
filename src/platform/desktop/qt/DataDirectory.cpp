/*
 * Derives the data folder from the path of the running executable, testing the candidates in order
 * on each call to dataDirectory.
 */
#include "platform/desktop/qt/DataDirectory.h"

#include <system_error>

namespace wl::desktop::qt {

namespace {

std::filesystem::path runningExecutable() {
    std::error_code error;
    // canonical follows links to the real file, so a program started through a symbolic link still
    // finds its own prefix.
    std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path("/usr/bin/wickerlane") : executable;
}

}  // namespace

std::vector<std::filesystem::path> dataDirectoryCandidates(
    const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    // For /usr/bin/wickerlane these are /usr/share/wickerlane and /usr/bin/share/wickerlane.
    return {(folder.parent_path() / "share/wickerlane").lexically_normal(),
            folder / "share/wickerlane"};
}

std::filesystem::path dataDirectory() {
    const auto candidates = dataDirectoryCandidates(runningExecutable());
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return candidates.front();
}

}  // namespace wl::desktop::qt
