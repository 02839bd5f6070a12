#pragma once

#include <string>
#include <string_view>

namespace wl::watch {

// The menu-bar controller as the close-button watching sees it, and all the watching may ask of
// it: whether closing is on, whether a name is excluded, to show an application in the status
// icon, and to watch for the accessibility permission. The controller implements it and never
// calls into the watching code.
class Controller {
public:
    virtual ~Controller() = default;

    // The global switch: closing an application by its close button is on.
    virtual bool getStatus() const = 0;
    // Whether the cleaned form of `name` is excluded.
    virtual bool isAppBlacklisted(std::string_view name) const = 0;
    // Shows in the status icon whether the application named `name` is excluded.
    virtual void updateIcon(const std::string& name) = 0;
    // Starts the permission watch, unless one runs already.
    virtual void watchPermissions() = 0;
};

}  // namespace wl::watch
