#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscription.h"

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
    // Calls `onChange` on the main queue whenever the contents differ from what the last listing
    // gave (for instance once installed applications that were still being read become known).
    // An inactive subscription where the folder is not followed: it is then listed afresh at each
    // call.
    virtual Subscription observeChanges(std::function<void()> onChange) = 0;
};

}  // namespace wl::platform
