#include "platform/desktop/xdg/DesktopEntryFiles.h"

#include <system_error>

namespace wl::desktop::xdg {
namespace {

namespace fs = std::filesystem;

void listFolder(const fs::path& folder, const std::string& prefix,
                const std::function<void(const fs::path&)>& onFolder,
                std::map<std::string, fs::path>& files) {
    if (onFolder) {
        onFolder(folder);
    }
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(".desktop")) {
            // Whatever it is: a folder or a broken file of that name still hides the same id in
            // the directories after this one.
            files.insert_or_assign(prefix + name, it->path());
        } else if (std::error_code kind; fs::is_directory(it->path(), kind)) {
            listFolder(it->path(), prefix + name + "-", onFolder, files);
        }
    }
}

}  // namespace

std::map<std::string, fs::path> desktopEntryFiles(
    const fs::path& dir, const std::function<void(const fs::path&)>& onFolder) {
    std::map<std::string, fs::path> files;
    listFolder(dir, "", onFolder, files);
    return files;
}

}  // namespace wl::desktop::xdg
