#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wl::platform {

// The folder of installed applications.
class FileListing {
public:
    virtual ~FileListing() = default;
    // The folder's path, without a trailing slash.
    virtual std::string applicationsFolderPath() = 0;
    // The names of the folder's entries one level deep, in listing order; none when it cannot be
    // listed (missing, unreadable).
    virtual std::optional<std::vector<std::string>> contentsOfApplicationsFolder() = 0;
};

}  // namespace wl::platform
