#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileListing.h"
#include "platform/Images.h"
#include "platform/Workspace.h"

namespace wl::menu {

// One installed application as the catalogue lists it.
struct InstalledApplication {
    std::string name;
    platform::ImageRef icon;
};

// The installed applications, listed afresh at every call, and the switch tags that name them.
// Keeps no state.
class Catalogue {
public:
    Catalogue(platform::FileListing& fileListing, platform::Workspace& workspace);

    // The entries of the applications folder that end in ".app", by display name in canonical
    // Unicode order, each with its icon. Empty when the folder cannot be listed.
    std::vector<InstalledApplication> fetchInstalledApplications();
    // The first listed name whose tag is `tag`, or none.
    std::optional<std::string> fetchAppNameByTag(std::int64_t tag);
    // The switch tag of a catalogue name: the run's string hash of its canonical form.
    static std::int64_t tagForName(std::string_view name);

private:
    platform::FileListing& fileListing_;
    platform::Workspace& workspace_;
};

}  // namespace wl::menu
