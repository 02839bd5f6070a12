#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileListing.h"

namespace wl::desktop::xdg {

// The installed applications presented as the applications folder the catalogue expects: one
// entry "<Name>.app" per visible desktop entry, Name being the one a running application is shown
// under, so that an exclusion made in the menu matches the application when it runs.
class DesktopEntriesFolder final : public platform::FileListing {
public:
    // `applicationDirs` in order of precedence; the first is the user's own.
    explicit DesktopEntriesFolder(std::vector<std::filesystem::path> applicationDirs);
    // The directories the environment names ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
    static DesktopEntriesFolder fromEnvironment();

    // The user's applications directory ($XDG_DATA_HOME/applications).
    std::string applicationsFolderPath() override;
    // Reads the entries afresh at every call, in DesktopEntries order. None only when not one of
    // the applications directories exists.
    std::optional<std::vector<std::string>> contentsOfApplicationsFolder() override;

private:
    std::vector<std::filesystem::path> applicationDirs_;
};

}  // namespace wl::desktop::xdg
